/*
 * Owns the client's scratch datasets and the lazily made data module, and publishes the scratch
 * pair through the pointers SQLStruField and SQLStruFilter, which are valid just as long as this
 * object lives.
 */
#include "core/QmDataLayer.h"

#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"

TQmDataLayer::TQmDataLayer()
    : m_struField(std::make_unique<TDataSetQm>(nullptr, QStringLiteral("SQLStruField")))
    , m_struFilter(std::make_unique<TDataSetQm>(nullptr, QStringLiteral("SQLStruFilter")))
{
    SQLStruField = m_struField.get();
    SQLStruFilter = m_struFilter.get();
}

TQmDataLayer::~TQmDataLayer()
{
    // The data module and its connection first: the scratch datasets outlive it.
    m_dataModule.reset();
    // Cleared before the members are destroyed, so these pointers do not outlast their datasets.
    SQLStruField = nullptr;
    SQLStruFilter = nullptr;
    DefaultProviderName.clear();
}

TSysData &TQmDataLayer::DataModule()
{
    if (!m_dataModule)
        m_dataModule = std::make_unique<TSysData>();
    return *m_dataModule;
}
