#pragma once

#include <QString>

class TImageQm;
class TQmFlowPanel;
namespace db {
class DataSet;
}

// The linked pictures of records (QmFiles rows with the record's IdenGuid as
// LinkGuid), fetched through the server file cache.

// The picture control at vIndex of the strip (from 0), or a new one at its
// end when the strip has fewer controls.
TImageQm *GetImageQm(TQmFlowPanel *vParent, int vIndex);
// Fills FHost (may be nullptr) and the open preview window's strip with the
// pictures of the record SLinkGuid; SPath is the folder of rows without one.
void GetLinkImage(TQmFlowPanel *FHost, const QString &SLinkGuid, const QString &SPath);
// Shows the goods pictures of the current row of DataSet (nullptr: the
// active window's lines, goods or query rows) in the preview window.
void GetProductPicture(db::DataSet *DataSet);
