#pragma once
// A struct of field handles over a data set that another window owns and may
// reopen: it is bound again whenever the data set built its fields anew, so
// that the handles never outlive the fields they found.

#include "platform/db/DataSet.h"

template<class Cols> class TBoundCols
{
public:
    const Cols &of(const db::DataSet &ds)
    {
        if (&ds != m_dataSet || ds.fieldsGeneration() != m_generation) {
            m_cols.Bind(ds);
            m_dataSet = &ds;
            m_generation = ds.fieldsGeneration();
        }
        return m_cols;
    }

private:
    Cols m_cols;
    const db::DataSet *m_dataSet = nullptr;
    quint64 m_generation = 0;
};
