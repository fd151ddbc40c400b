// Operations of every bill window that stand on their own: the line import
// from the account's default file, the volume of the lines and the export of
// the browse page's list.

#include "documents/QmBillDataFx.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmGridExport.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "platform/report/ReportModel.h"
#include "platform/ui/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

void TQmBillData::QmBillImportDefaultFile()
{
    if (!QmBtnSave->isEnabled())
        return;
    // An empty name would open the file choice: this command asks for none.
    const QString file = Session().OptionText(QStringLiteral("QmBillImportDefaultFile")).trimmed();
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("@没有设置导入默认文件，请在帐套选项的“导入默认文件”中指定。"), ui::MB_ICONWARNING);
        return;
    }
    if (!QFileInfo(file).isFile()) {
        MsgBox(QStringLiteral("@导入默认文件不存在：") + QDir::toNativeSeparators(file), ui::MB_ICONWARNING);
        return;
    }
    QmBillImportADO(file);
}

void TQmBillData::QmBillCalcVolume()
{
    TDataSetQm *D = SqlDetail;
    if (!D->Active() || !D->FindField(QStringLiteral("HpDensity"))) {
        MsgBox(QStringLiteral("@本单据的明细没有长、宽、高和密度，不能计算体积。"), ui::MB_ICONINFORMATION);
        return;
    }
    auto num = [D](const char *name) {
        const db::Field *f = D->FindField(QLatin1String(name));
        return f ? f->asFloat() : 0.0;
    };
    // Length in metres, width and height in millimetres, as the weight of a
    // line is figured; a line without rolls counts as one piece.
    const bool rolls = D->FindField(QStringLiteral("S_Pie")) != nullptr;
    double volume = 0, weight = 0;
    int lines = 0;
    {
        db::ControlsDisabler off(*D);
        const db::Bookmark here = D->GetBookmark();
        for (D->First(); !D->Eof(); D->Next()) {
            const double one = num("HpLen") * (num("HpWidth") * 0.001) * (num("HpHeight") * 0.001);
            const double pieces = rolls ? num("S_Pie") : 1.0;
            volume += one * pieces;
            weight += one * pieces * num("HpDensity");
            ++lines;
        }
        if (D->BookmarkValid(here))
            D->GotoBookmark(here);
    }
    auto shown = [](double v) { return FloatToStr(std::round(v * 1e6) / 1e6); };
    QString text = QStringLiteral("@%1行明细，体积合计：%2 立方米").arg(lines).arg(shown(volume));
    if (weight != 0)
        text += QStringLiteral("，重量合计：%1").arg(shown(weight));
    MsgBox(text, ui::MB_ICONINFORMATION);
}

void TQmBillData::QmBillListExport()
{
    if (!SqlMaster->Active() || !AppRunning() || !Session().App.PrQmIsAllowExportExcel)
        return;
    QString file = FileChoice.Save(windowTitle() + QStringLiteral(".xls"), QStringLiteral("Excel File|*.xls"));
    if (file.isEmpty())
        return;
    // Our writer makes the workbook format of today: the name says so, as
    // the grids' own Excel export does.
    if (file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        file += u'x';
    else if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    try {
        ExportGridToWorkbook(*DBGridQm2, file);
    } catch (const report::ReportError &e) {
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(e.what()));
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}
