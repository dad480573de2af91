// GenContext: the row inserter of each table, made on first use, and the translations written
// once per text key.
#include "samplegen/GenContext.h"

#include "samplegen/CatalogueSchema.h"

namespace fs::samplegen {

GenContext::GenContext(const CataloguePlan& p, SqliteFile& file) : plan(p), kfx(file) {}

RowInserter& GenContext::rows(const char* table)
{
    auto it = m_rows.find(table);
    if (it == m_rows.end())
        it = m_rows.emplace(table, std::make_unique<RowInserter>(kfx, schema::table(table))).first;
    return *it->second;
}

void GenContext::translate(const QString& id, const QString& de, const QString& en)
{
    translations.emplace(id, Translation{de, en});
}

} // namespace fs::samplegen
