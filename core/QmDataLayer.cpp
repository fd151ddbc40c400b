#include "core/QmDataLayer.h"

#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"

TQmDataLayer::TQmDataLayer()
    : m_struField(std::make_unique<TDataSetQm>(nullptr, QStringLiteral("SQLStruField")))
    , m_struFilter(std::make_unique<TDataSetQm>(nullptr, QStringLiteral("SQLStruFilter")))
{
    SQLStruField = m_struField.get();
    SQLStruFilter = m_struFilter.get();
    for (size_t i = 0; i < m_scratch.size(); ++i) {
        m_scratch[i] = std::make_unique<TDataSetQm>();
        SQLDataSets[i] = m_scratch[i].get();
    }
}

TQmDataLayer::~TQmDataLayer()
{
    // The data module and its connection first: the scratch datasets outlive it.
    m_dataModule.reset();
    SQLDataSets.fill(nullptr);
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
