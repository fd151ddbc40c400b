// Every master list as a clerk meets it, by keyboard alone: opened from its
// command, in front with the keyboard; F2 adds a record (in the list's edit
// dialog, or in the grid where the list is edited in place), its entries
// typed one after the other with Enter, F8 or leaving the row saves it; the
// server holds one new record with what was typed. Opened again in its
// dialog and saved without a change, or typed over in the grid with what it
// holds, nothing stored changes (a look-up that rewrites a field would).

#include "WalkSupport.h"

#include "components/edits/DBEditQm.h"
#include "documents/QmItemDataFx.h"
#include "documents/QmItemEditFx.h"

#include <QCheckBox>

using namespace walk;

namespace {

struct ListRow
{
    const char *group;
    const char *item;
    // What is typed, from where the cursor stands after F2, one entry per Enter.
    std::vector<const char *> typed;
    const char *knownFault = nullptr;
    // The table the list saves into, where its alias names a view.
    const char *table = nullptr;
    // Where the dialog puts the cursor elsewhere: Shift+Tab back to the
    // editor of this field, and Tab from one entry to the next.
    const char *firstField = nullptr;
};

const std::vector<ListRow> &Lists()
{
    static const std::vector<ListRow> rows = {
        {"Partners", "NItem_Khdan", {"KW01", "走查客户"}},
        {"Partners", "NItem_Gysdan", {"GW01", "走查供应商"}},
        {"Partners", "NGysdan9", {"TW01", "走查运输"}, nullptr, "Gysdan"},
        {"Partners", "NItem_Rydan", {"YW01", "走查员工"}},
        {"Partners", "NItem_Account", {"AW01", "走查帐户"}},
        {"Partners", "NItem_Fkfs", {"FW01", "走查方式"}},
        {"Partners", "Nitem_KhVipCards", {"VW01", "走查会员"}, nullptr, "Khdan"},
        {"Goods", "NItem_Hpdan", {"HW01", "走查货品"}, nullptr, "Hpdan"},
        // Its rows are the goods by unit, a view: F2 and Alt+B hand the goods
        // to the goods window's dialog, which stores the goods record; F8
        // is typed with the cursor still in the name.
        {"Goods", "NHpdanEx", {"HW02", "走查货品二"}, nullptr, "Hpdan", "hpbh"},
        {"Goods", "NItem_Hpmc", {"走查名称"}},
        {"Goods", "NITEM_BZDW", {"走"}},
        {"Goods", "NItem_HpBrand", {"BW01", "走查品牌"}},
        {"Goods", "NItem_CkStation", {"SW01", "走查仓位"}},
        {"Goods", "NItem_OthChang", {"OW01", "走查变动"}},
        {"Goods", "NItem_JHType", {"走查进货"}},
        {"Goods", "NItem_XSType", {"走查出货"}},
        {"Goods", "NItem_Color", {"CW01", "走查色"}},
        {"Goods", "NItem_Size", {"ZW01", "走查码"}},
        {"Other", "NItem_Memo", {"走查备注"}},
        {"Other", "NItem_Car", {"浙A12345"}},
        {"Other", "NItem_TransportType", {"走查运输方式"}},
        {"Other", "NItem_PayOut", {"走查收支"}},
        {"Other", "NItem_AccAdjType", {"走查调帐"}},
        {"Other", "NItem_Pack", {"走查包装"}},
        {"Other", "NItem_PeWorkType", {"EW01", "走查工种"}},
        {"Other", "NPeWorkingProcedure", {"RW01", "走查工序"}, nullptr, "Item_WorkProc"},
        {"Other", "NItem_WorkCenter", {"WW01", "走查中心"}},
        {"Other", "NItem_WorkGroup", {"UW01", "走查班组"}},
        {"Other", "NItem_WorkProcedure", {"PP01", "走查生产工序"}},
        {"Other", "NItem_DryType", {"走查干燥"}},
        {"Other", "NItem_Counter", {"QW01", "走查柜组"}},
        {"Other", "NItem_Weather", {"走查天气"}},
        {"Other", "MItem_MsgTemplet", {"走查信息"}},
        {"Other", "MItem_TelType", {"走查来电"}},
        // The shop's lists: its card types, its cashiers' shifts, its tills.
        {"Shop", "NITEM_KhVipCardType", {"走查卡"}},
        {"Shop", "NItem_PosRuns", {"走查班"}},
        {"Shop", "NItem_PosPc", {"POS09"}},
        // A customer's after-sales record, and a file entry of the firm's.
        {"Other", "NItem_KhdanWarr", {"K001"}},
        {"Other", "NQmFileEx", {"走查文件"}},
        // The cheques received: the cheque's number first.
        {"Other", "NBillFcCheckIn", {"ZP0001"}},
        // A staff attribute of the kind the list shows.
        {"Other", "NRyAttr", {"走查职务"}},
    };
    return rows;
}

using Snapshot = QMap<QString, StoredRows::Row>;

class ListWalk : public ProgramSuite, public ::testing::WithParamInterface<const char *>
{
protected:

    Snapshot snapshot(const QString &table)
    {
        StoredRows db(dbFile());
        Snapshot out;
        for (const StoredRows::Row &r : db.rows(QStringLiteral("SELECT rowid AS walk_rowid, * FROM ") + table))
            out.insert(r.value(QStringLiteral("walk_rowid")), r);
        if (!db.error().isEmpty())
            problem(db.error());
        return out;
    }

    // Runs Step on the edit dialog once it is up modally.
    void onEditDialog(std::function<void(TQmItemEdit &)> step, bool *ran)
    {
        auto *timer = new QTimer;
        timer->setInterval(20);
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        shown->expected = [](QWidget *w) { return qobject_cast<TQmItemEdit *>(w) != nullptr; };
        QObject::connect(timer, &QTimer::timeout, [timer, step, clock, ran] {
            auto *dialog = qobject_cast<TQmItemEdit *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                if (clock->elapsed() > 30000) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            timer->stop();
            timer->deleteLater();
            *ran = true;
            QApplication::setActiveWindow(dialog);
            step(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        timer->start();
    }

    void typeEntries(const ListRow &row)
    {
        if (row.firstField) {
            const auto onFirst = [&row] {
                auto *edit = qobject_cast<TDBEditQm *>(QApplication::focusWidget());
                return edit && edit->DataField().compare(QLatin1String(row.firstField), Qt::CaseInsensitive) == 0;
            };
            for (int i = 0; i < 30 && !onFirst(); ++i)
                Press(Qt::Key_Tab, Qt::ShiftModifier);
            if (!onFirst())
                problem(QStringLiteral("Shift+Tab does not reach the editor of ") + QLatin1String(row.firstField));
        }
        for (const char *text : row.typed) {
            if (QWidget *f = QApplication::focusWidget(); f && f->inherits("QLineEdit"))
                Press(Qt::Key_A, Qt::ControlModifier);
            Type(QString::fromUtf8(text));
            if (!row.firstField)
                Press(Qt::Key_Return);
            else if (text != row.typed.back())
                Press(Qt::Key_Tab);
        }
    }

    void walk(const ListRow &row)
    {
        command(QLatin1String(row.item));
        TQmItemData *list = nullptr;
        if (!WaitUntil([&] {
                list = qobject_cast<TQmItemData *>(front());
                return list != nullptr;
            })) {
            problem(QStringLiteral("no list came to the front; in front: ") + Describe(front()));
            return;
        }
        WaitUntil([&] { return list->SqlItem->Active(); });
        if (const QString where = inFrontWithKeyboard(list); !where.isEmpty())
            problem(QStringLiteral("opened: ") + where);
        const QString table = row.table ? QString::fromLatin1(row.table) : list->SqlItem->QmAlias();
        const Snapshot before = snapshot(table);
        const bool dialogList = list->FItemEditClass && (list->QmItemEditIsModal || list->DBGridQm1->ReadOnlyDe());
        if (!QApplication::focusWidget() || !list->isAncestorOf(QApplication::focusWidget()))
            list->DBGridQm1->setFocus();

        // A list opens for browsing: Alt+E starts editing.
        if (!list->QmBtnAddNew->isEnabled() && list->DBCheckBoxEditState && list->DBCheckBoxEditState->isVisible()) {
            Press(Qt::Key_E, Qt::AltModifier);
            if (!WaitUntil([&] { return list->QmBtnAddNew->isEnabled(); }, 5000)) {
                problem(QStringLiteral("Alt+E did not start editing"));
                return;
            }
        }
        if (!QApplication::focusWidget() || !list->isAncestorOf(QApplication::focusWidget()))
            list->DBGridQm1->setFocus();

        // A new record by keys.
        bool ran = false;
        if (dialogList) {
            onEditDialog([this, &row](TQmItemEdit &) {
                typeEntries(row);
                Press(Qt::Key_F8);
            }, &ran);
            Press(Qt::Key_F2);
            WaitUntil([&] { return ran && !QApplication::activeModalWidget(); }, 30000);
            shown->expected = {};
            if (!ran) {
                problem(QStringLiteral("F2 opened no edit dialog"));
                return;
            }
        } else {
            Press(Qt::Key_F2);
            if (list->SqlItem->State() != db::DataSetState::Insert) {
                problem(QStringLiteral("F2 started no new record; keyboard on %1; add %2, modal %3, dialog %4, read-only %5, state %6")
                            .arg(Describe(QApplication::focusWidget()))
                            .arg(list->QmBtnAddNew->isEnabled())
                            .arg(list->QmItemEditIsModal)
                            .arg(list->FItemEditClass != nullptr)
                            .arg(list->DBGridQm1->ReadOnlyDe())
                            .arg(int(list->SqlItem->State())));
                return;
            }
            typeEntries(row);
            // Leaving the row saves it.
            list->DBGridQm1->setFocus();
            Press(Qt::Key_Up);
            WaitUntil([&] { return list->SqlItem->State() == db::DataSetState::Browse && list->SqlItem->ChangeCount() == 0; },
                      10000);
        }
        const Snapshot after = snapshot(table);
        QStringList added;
        for (auto it = after.begin(); it != after.end(); ++it)
            if (!before.contains(it.key()))
                added << it.key();
        if (added.size() != 1) {
            problem(QStringLiteral("%1 records stored in %2 for one added").arg(added.size()).arg(table));
            return;
        }
        const StoredRows::Row &record = after.value(added.first());
        for (const char *text : row.typed) {
            bool kept = false;
            for (const QString &v : record)
                kept = kept || v.trimmed() == QString::fromUtf8(text);
            if (!kept)
                problem(QStringLiteral("%1 not stored in the new record").arg(QString::fromUtf8(text)));
        }
        if (!dialogList) {
            // Typed over with what it holds and left again: nothing changes.
            const QString guid = record.value(QStringLiteral("idenguid"));
            if (guid.isEmpty() || !list->SqlItem->Locate(QStringLiteral("IdenGuid"), db::Variant(guid))) {
                problem(QStringLiteral("the new record is not in the list"));
                return;
            }
            list->DBGridQm1->setFocus();
            Press(Qt::Key_Home);
            for (const char *text : row.typed) {
                Type(QString::fromUtf8(text));
                Press(Qt::Key_Return);
            }
            list->DBGridQm1->setFocus();
            Press(Qt::Key_Up);
            WaitUntil([&] { return list->SqlItem->State() == db::DataSetState::Browse && list->SqlItem->ChangeCount() == 0; },
                      10000);
            unchanged(table, after);
            return;
        }

        // Opened again and saved as it is: nothing changes. The dialog gone,
        // the window manager gives the main window back its activation.
        Reactivate(main);
        ran = false;
        onEditDialog([](TQmItemEdit &) { Press(Qt::Key_F8); }, &ran);
        list->DBGridQm1->setFocus();
        // The list has the keyboard back once the window system has handed
        // it over from the closed dialog.
        if (!WaitUntil([&] { return QApplication::focusWidget() && list->isAncestorOf(QApplication::focusWidget()); }, 10000))
            problem(QStringLiteral("the list did not get the keyboard back after its dialog; keyboard on ")
                    + Describe(QApplication::focusWidget()));
        Press(Qt::Key_B, Qt::AltModifier);
        WaitUntil([&] { return ran && !QApplication::activeModalWidget(); }, 30000);
        shown->expected = {};
        if (!ran) {
            problem(QStringLiteral("Alt+B opened no edit dialog on the new record"));
            return;
        }
        unchanged(table, after);
    }

    // What the server holds of Table is what it held before.
    void unchanged(const QString &table, const Snapshot &before)
    {
        const Snapshot again = snapshot(table);
        for (auto it = before.begin(); it != before.end(); ++it) {
            const StoredRows::Row now = again.value(it.key());
            for (auto f = it->begin(); f != it->end(); ++f)
                // A save stamps who changed the record and when, nothing else.
                if (now.value(f.key()) != f.value() && f.key() != QLatin1String("timeupdate") && f.key() != QLatin1String("userupdate"))
                    problem(QStringLiteral("saved unchanged, %1 of %2 went from '%3' to '%4'")
                                .arg(f.key(), it->value(QStringLiteral("itembh"), it.key()), f.value(), now.value(f.key())));
        }
    }
};

TEST_P(ListWalk, ByKeyboard)
{
    walkGroup(Lists(), GetParam(), [this](const auto &row) { walk(row); });
}

INSTANTIATE_TEST_SUITE_P(Walk, ListWalk, ::testing::Values("Partners", "Goods", "Other", "Shop"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
