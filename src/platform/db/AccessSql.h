#pragma once
// The Access dialect of SQL turned into SQLite's, before a statement is prepared. The program
// writes string literals in double quotes ("abc", with "" for a quote inside) as Access reads them;
// SQLite reads a double-quoted token as a column name first. The rewrite turns every such literal
// into '...' with any ' inside doubled. It leaves alone: single-quoted literals (with their ''
// escapes), [bracketed] and `backquoted` names, comments, identifiers and numbers.
//
// It also maps the Access row limit "SELECT [DISTINCT|ALL] TOP n ..." at the head of a statement to
// SQLite's "SELECT ... LIMIT n".

#include <QString>
#include <QStringList>

namespace fs::db {

/// The statement text in SQLite's dialect. Unterminated literals are copied as they stand, so that
/// SQLite reports them.
QString rewriteAccessSql(const QString& sql);

/// A statement in SQLite's dialect with every single-quoted literal that follows its first WHERE
/// (in its conditions, later subqueries and ORDER BY) replaced by the parameter ?1, ?2, ... in
/// order; values receives the literals' texts. A literal has no type affinity, nor has a bound
/// text, so the statement finds the same rows; literals before the first WHERE (the select list,
/// which names the result's columns) stay as written. The text comes back unchanged, values
/// empty, when it holds parameters or "$", ":", "@" of its own or an unterminated literal.
QString parameterizeConditionLiterals(const QString& sql, QStringList& values);
/// As above; with integers given, a whole number written right after a comparison operator
/// ("=", "<>", "<", ">", "<=", ">=") after the first WHERE becomes a parameter as well, and
/// integers tells, per value, whether it is to be bound as a whole number.
QString parameterizeConditionLiterals(const QString& sql, QStringList& values, QList<bool>* integers);

} // namespace fs::db
