#pragma once
// Which buttons the preview window of a report offers. Every report component of the program
// implements TWKReportPreviewButtons; a form's reports are configured in one call.

#include <QFlags>

class QObject;

enum class TPreviewButton : unsigned {
    pbPrint = 1u << 0,
    pbLoad = 1u << 1,
    pbSave = 1u << 2,
    pbExport = 1u << 3,
    pbZoom = 1u << 4,
    pbFind = 1u << 5,
    pbOutline = 1u << 6,
    pbPageSetup = 1u << 7,
    pbTools = 1u << 8,
    pbEdit = 1u << 9,
    pbNavigator = 1u << 10,
    pbExportQuick = 1u << 11,
};
Q_DECLARE_FLAGS(TPreviewButtons, TPreviewButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPreviewButtons)

/// The buttons a report offers when none are asked for: print, zoom, navigator and quick export.
inline constexpr TPreviewButtons kDefaultPreviewButtons =
    TPreviewButtons(TPreviewButton::pbPrint) | TPreviewButton::pbZoom | TPreviewButton::pbNavigator |
    TPreviewButton::pbExportQuick;

/// Implemented by every report component that has a preview window.
class TWKReportPreviewButtons {
public:
    virtual ~TWKReportPreviewButtons() = default;
    virtual void SetPreviewButtons(TPreviewButtons buttons) = 0;
    virtual TPreviewButtons PreviewButtons() const = 0;
};

/// Sets the report's preview buttons to buttons, or to kDefaultPreviewButtons for an empty set.
/// Nothing for a null report.
void SetReportPreviewButtons(TWKReportPreviewButtons* report, TPreviewButtons buttons);

/// SetReportPreviewButtons for every report component among the objects below form (its children
/// at any depth). Nothing for a null form.
void SetFormReportButtons(QObject* form, TPreviewButtons buttons);
