/*
 * Hands out one shared report object, made on the first request and remembered through a pointer
 * that clears itself when the owner destroys it.
 */
#include "core/QmServices.h"

#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"

TSysPublicReport *TQmServices::CreateReport(QObject *owner)
{
    if (!m_report)
        m_report = new TSysPublicReport(owner ? owner : static_cast<QObject *>(SysPublic));
    return m_report;
}

TSysPublicReport *TQmServices::Report() const
{
    return m_report.data();
}
