#pragma once

#include <memory>

class TDataSetQm;
class TSysData;

// The client's data layer for the program's lifetime, one owner in one
// order: the scratch datasets the SQL helpers run on (SQLStruField,
// SQLStruFilter) come first and go last; the data module (its
// connection and shared datasets) lives inside them. The scratch datasets
// take the default server at each use, so a data module that goes leaves
// nothing of itself in them. main makes one before the login; every client
// test program makes one for its run.
class TQmDataLayer
{
public:
    TQmDataLayer();
    ~TQmDataLayer();
    TQmDataLayer(const TQmDataLayer &) = delete;
    TQmDataLayer &operator=(const TQmDataLayer &) = delete;

    // The program's data module, made on the first call.
    TSysData &DataModule();

private:
    std::unique_ptr<TDataSetQm> m_struField;
    std::unique_ptr<TDataSetQm> m_struFilter;
    std::unique_ptr<TSysData> m_dataModule;
};
