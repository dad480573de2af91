// Setting the preview buttons of one report, or of every report component that a form holds.
#include "base/WKReportButtons.h"

#include <QObject>

void SetReportPreviewButtons(TWKReportPreviewButtons* report, TPreviewButtons buttons)
{
    if (report)
        report->SetPreviewButtons(buttons.toInt() != 0 ? buttons : kDefaultPreviewButtons);
}

void SetFormReportButtons(QObject* form, TPreviewButtons buttons)
{
    if (!form)
        return;
    for (QObject* child : form->findChildren<QObject*>())
        SetReportPreviewButtons(dynamic_cast<TWKReportPreviewButtons*>(child), buttons);
}
