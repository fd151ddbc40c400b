#include "documents/BillKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QTabBar>
#include <QLabel>
#include <QSet>

namespace {

struct KeyRow
{
    const char *control;
    char key;
    const char *caption = nullptr;  // UTF-8, in place of the window's own
    char second = 0;                // when a control named earlier has the key
    bool everyWindow = false;       // lists' and query windows' too
};

// Component name and its key. The bill window's own buttons keep the keys
// of their captions (审核 T, 操作 O, 单据浏览 V, 打印 P, 前单 B, 后单 E,
// 删除行 D, 新增明细 A, 新单 N, 保存 S, 取消 C, 返回 X, 收款 K), as do the
// partner (G) and the handler (Y).
const KeyRow kKeys[] = {
    {"QmLabelCkmc", 'Q'},        // the bill's warehouse, whatever its caption
    {"QmLabelCkbhTo", 'Z'},      // the second warehouse: 调入仓库, 成品仓库
    {"QmLabelPriceType", '9'},   // 价格
    {"QmLabelPrice", '9'},
    {"QmLabelBz", '8'},          // 备注
    {"LabelEdit16", '7'},        // 领料班组, 退料班组
    {"QmLabelWorkGroupBh", '7'}, // 班组
    {"QmLabelSearch", '3', "F&3快捷查找", 0, true},
    {"QmBtnLinkBill", 'L'},      // 关联单据, 调销售单, 调进货单, 关联报价单
    {"QmBtnLinkOrder", 'L', nullptr, '4'},  // 关联订单, 调入销售订单
    {"QmBtnLinkXSPick", '6'},    // 关联备货单
    {"QmBtnXSPick", '6'},        // 调入备货单
    {"QmBtnSilDel", '5'},        // the serial numbers' 删除 beside the lines' 删除行
    {"QmBtnAutoCheck", '2'},     // 自动收款, 自动付款
    // Lists and query windows
    {"QmBtnRefresh", '0', nullptr, 0, true},  // 刷新 (the lists' pages have 1 to 9)
    {"QmBtnLinkRpt", 'L', nullptr, 0, true},  // 相关报表 beside 图表 (G)
};

// The caption with Key as its only mnemonic, written as the bills write
// theirs: ahead of a button's text and after a label's, before its colon
// ("&L关联订单", "价格&9:"). The old key goes with its "&": the bills' keys
// are latin letters beside Chinese text, not letters of a word.
QString keyed(QString text, QChar key, bool button)
{
    for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i)) {
        if (i + 1 < text.size() && text.at(i + 1) == u'&') {
            i += 2;
            continue;
        }
        const bool tag = i + 1 < text.size() && text.at(i + 1).unicode() < 128 && text.at(i + 1).isLetterOrNumber();
        text.remove(i, tag ? 2 : 1);
    }
    const QString mark = QStringLiteral("&") + key;
    if (button) {
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        return text.insert(start, mark);
    }
    const qsizetype colon = text.endsWith(u':') || text.endsWith(u'：') ? text.size() - 1 : text.size();
    return text.insert(colon, mark);
}

void give(QWidget *control, const KeyRow &row, QChar key)
{
    if (row.caption) {
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(QString::fromUtf8(row.caption));
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(QString::fromUtf8(row.caption));
        return;
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        if (!label->text().isEmpty())
            label->setText(keyed(label->text(), key, false));
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        if (!button->text().isEmpty())
            button->setText(keyed(button->text(), key, true));
    }
}

const KeyRow *rowOf(const QWidget *w)
{
    const QString name = w->objectName();
    for (const KeyRow &r : kKeys)
        if (name == QLatin1String(r.control))
            return &r;
    return nullptr;
}

}  // namespace

void billkeys::ApplyTo(QWidget *control)
{
    if (const KeyRow *row = control ? rowOf(control) : nullptr)
        give(control, *row, QLatin1Char(row->key));
}

QKeySequence billkeys::KeyOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->buddy() ? QKeySequence::mnemonic(label->text()) : QKeySequence();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return QKeySequence::mnemonic(button->text());
    if (const auto *box = qobject_cast<const QGroupBox *>(w))
        return QKeySequence::mnemonic(box->title());
    return {};
}

namespace {

// Whether another control the window shows answers the key too. The main
// menu's letters do not count: the window's own control wins while the
// window has the keyboard, and the menu keeps every letter no control of
// the window claims.
bool claimedByAnother(QWidget &window, const QWidget *control, const QKeySequence &key)
{
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        if (w == control || !w->isVisibleTo(&window))
            continue;
        if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && QKeySequence::mnemonic(tabs->tabText(i)) == key)
                    return true;
        } else if (billkeys::KeyOf(w) == key) {
            return true;
        }
    }
    return false;
}

QString captionOf(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    return {};
}

void apply(QWidget &window, bool bill)
{
    QSet<QChar> given;
    for (const KeyRow &row : kKeys) {
        if (!bill && !row.everyWindow)
            continue;
        for (QWidget *w : window.findChildren<QWidget *>(QLatin1String(row.control))) {
            if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w))
                continue;
            // A control keeps the key of its own caption while no other
            // control of the window answers it; the table's key is for the
            // controls with none, or with one the window has twice.
            const QKeySequence own = QKeySequence::mnemonic(captionOf(w));
            if (!own.isEmpty() && !claimedByAnother(window, w, own))
                continue;
            const QChar key = QLatin1Char(row.second && given.contains(QLatin1Char(row.key)) ? row.second : row.key);
            give(w, row, key);
            given << key;
        }
    }
}

}  // namespace

void billkeys::Apply(QWidget &window)
{
    apply(window, true);
}

void billkeys::ApplyShared(QWidget &window)
{
    apply(window, false);
}
