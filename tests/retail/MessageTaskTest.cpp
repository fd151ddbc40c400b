// The message-task dialog over a window's dataset, sending through the SMS
// client to a gateway of our own on loopback: a fixed text goes out in
// batches, a template once per record, and a fixed recipient number is
// refused for a batch. Its rules are kept with the window on the server.
#include "retail/RetailSuite.h"

#include "core/QmSMSApi.h"
#include "platform/db/DataPacket.h"
#include "retail/QmSMSSendFr.h"
#include "support/FakeWebService.h"

#include <QComboBox>
#include <QPushButton>
#include "components/buttons/QmBtn.h"
#include <QPlainTextEdit>


using namespace retailtest;
using larktest::FakeWebService;
using larktest::WebAnswer;
using larktest::WebRequest;

namespace {

// Decoder handed to formPairs in sent(). The expected texts are Chinese, so a form body read in
// another encoding would not compare equal.
QString fromGb2312(const QByteArray &bytes)
{
    return larktest::decodeAs("GB2312", bytes);
}

// Each test gets its own gateway and its own window; makeCustomers fills the dataset, dialog binds
// a form to it, and sent() reads back what reached the gateway. The SMS client is shared beyond
// the test, so its settings are put aside in SetUp and restored in TearDown.
class MessageTask : public RetailSuite
{
protected:
    void SetUp() override
    {
        RetailSuite::SetUp();
        gateway = std::make_unique<FakeWebService>();
        // Every request gets this same answer, whatever it asks for, so sent() has to tell the
        // sends from the rest by their action field.
        gateway->handler = [](const WebRequest &) { return WebAnswer{"<returnstatus>Success</returnstatus><overage>500</overage>"}; };
        // Taken before the client is redirected, in the order URL, user, password; TearDown
        // restores by the same indexes.
        saved = {QmSMSClient->URL, QmSMSClient->UserName, QmSMSClient->Password};
        QmSMSClient->URL = gateway->url(QStringLiteral("/"));
        QmSMSClient->UserName = QStringLiteral("shop");
        QmSMSClient->Password = QStringLiteral("pw");
        owner = std::make_unique<QWidget>();
        // The object name is the key of the stored rule: the last test finds it in QmSMSTmp as
        // FormName.
        owner->setObjectName(QStringLiteral("QyCustomers"));
        owner->setWindowTitle(QStringLiteral("客户"));
    }
    void TearDown() override
    {
        QmSMSClient->URL = saved[0];
        QmSMSClient->UserName = saved[1];
        QmSMSClient->Password = saved[2];
        // The dataset was created with this window as its owner and is not deleted here; the
        // pointer is cleared before the window goes.
        customers = nullptr;
        owner.reset();
        // Goes after the client has its old URL back, so the client is never left pointing at a
        // closed server.
        gateway.reset();
        RetailSuite::TearDown();
    }
    // n customers, the i-th with the mobile number 139000 + i (none for the
    // records listed in `without`).
    void makeCustomers(int n, std::initializer_list<int> without = {})
    {
        customers = new TDataSetQm(owner.get(), QStringLiteral("SqlItem"));
        customers->FieldDefs = {db::FieldDef{QStringLiteral("Itemmc"), db::FieldType::WideString, 50},
                                db::FieldDef{QStringLiteral("SJ"), db::FieldType::WideString, 50}};
        customers->CreateDataSet();
        // The labels, not the field names, are what templates refer to: [姓名] and [手机] in the tests
        // stand for Itemmc and SJ.
        customers->FieldByName(QStringLiteral("Itemmc")).setDisplayLabel(QStringLiteral("姓名"));
        customers->FieldByName(QStringLiteral("SJ")).setDisplayLabel(QStringLiteral("手机"));
        for (int i = 1; i <= n; ++i) {
            customers->Append();
            customers->SetFieldValue(QStringLiteral("Itemmc"), QStringLiteral("客户%1").arg(i));
            const bool none = std::find(without.begin(), without.end(), i) != without.end();
            // The number is 139 and i padded to eight digits, so i = 3 gives 13900000003. A record
            // in `without` gets a landline number rather than an empty field, so the dialog has to
            // recognise a mobile number and not merely a filled one.
            customers->SetFieldValue(QStringLiteral("SJ"), none ? QStringLiteral("0571-8888") : QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0')));
            customers->Post();
        }
        // Back to the first record, whose number the last test expects to be offered in the
        // dialog.
        customers->First();
    }
    std::unique_ptr<TQmSMSSend> dialog(const QString &text, const QString &recipients)
    {
        std::unique_ptr<TQmSMSSend> d(CreateForm(new TQmSMSSend));
        d->SendPause = 0;
        d->Bind(customers, nullptr, true);
        d->DBMemoMsg->setPlainText(text);
        TDataSetQm *rule = d->SQLEdit;
        // Edit is called only from Browse; a rule record that is already being edited or inserted
        // after Bind takes the value as it is.
        if (rule->State() == db::DataSetState::Browse)
            rule->Edit();
        rule->SetFieldValue(QStringLiteral("ActionMobile"), recipients);
        rule->Post();
        return d;
    }
    // The numbers and texts of each message the gateway got.
    std::vector<std::pair<QStringList, QString>> sent() const
    {
        std::vector<std::pair<QStringList, QString>> out;
        for (const WebRequest &r : gateway->requests) {
            const auto pairs = larktest::formPairs(r.body, fromGb2312);
            // One message may carry many numbers, joined by commas in a single field; splitting
            // them lets the tests count recipients per message.
            if (larktest::pairOf(pairs, QStringLiteral("action")) == QLatin1String("send"))
                out.push_back({larktest::pairOf(pairs, QStringLiteral("mobile")).split(u','),
                               larktest::pairOf(pairs, QStringLiteral("content"))});
        }
        return out;
    }

    std::unique_ptr<FakeWebService> gateway;
    std::unique_ptr<QWidget> owner;
    TDataSetQm *customers = nullptr;
    std::array<QString, 3> saved;
};

TEST_F(MessageTask, AFixedTextGoesOutFirstAloneThenInBatchesOfMoreThanNinety)
{
    // Customer 50 has no mobile number, which leaves 199 recipients.
    makeCustomers(200, {50});
    auto d = dialog(QStringLiteral("周末全场八折"), QStringLiteral("[手机]"));
    Boxes boxes({QStringLiteral("是否继续")});
    d->QmBtnOkClick(d->QmBtnOk);
    const auto messages = sent();
    std::vector<qsizetype> sizes;
    for (const auto &m : messages)
        sizes.push_back(m.first.size());
    // 1 + 91 + 91 + 16 = 199: a batch goes out once it holds more than ninety numbers, and the
    // last one takes what remains.
    ASSERT_EQ(sizes, (std::vector<qsizetype>{1, 91, 91, 16}));
    EXPECT_EQ(messages.front().first.front(), QStringLiteral("13900000001"));
    EXPECT_EQ(messages.front().second, QStringLiteral("周末全场八折"));
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("消息任务OK!!")));
}

TEST_F(MessageTask, ATemplateGoesOncePerRecordWithItsValues)
{
    makeCustomers(3, {2});
    auto d = dialog(QStringLiteral("[姓名]您好"), QStringLiteral("[手机]"));
    Boxes boxes({QStringLiteral("是否继续")});
    d->QmBtnOkClick(d->QmBtnOk);
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 2u);  // the record without a mobile number is passed
    // [姓名] is replaced by the value of each record, so the first text is 客户1 followed by 您好.
    EXPECT_EQ(messages[0].second, QStringLiteral("客户1您好"));
    EXPECT_EQ(messages[1].first, QStringList{QStringLiteral("13900000003")});
    EXPECT_EQ(messages[1].second, QStringLiteral("客户3您好"));
}

TEST_F(MessageTask, AFixedRecipientIsRefusedForABatchAndTheRulesAreKept)
{
    makeCustomers(2);
    auto d = dialog(QStringLiteral("通知"), QStringLiteral("13900000009"));
    try {
        d->QmBtnOkClick(d->QmBtnOk);
        // FAIL() records the failure and returns from the test without throwing, so the handler
        // below cannot mistake it for the refusal.
        FAIL() << "no refusal";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("批量发送模板不能是一个固定的手机号码, 请选择一个字段变量！"));
    }
    // The refusal comes before the first message, not after part of the batch.
    EXPECT_TRUE(sent().empty());
    // The rule belongs to the window and is kept on the server.
    TCloseAction action = caFree;
    // Called directly, so the rule is written while the dialog object stays alive for the steps
    // below.
    d->FormClose(d.get(), action);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM QmSMSTmp WHERE FormName=:P1 AND MsgText=:P2"),
                    {QStringLiteral("QyCustomers"), QStringLiteral("通知")}),
              1);
    // The numbers of the current record are offered; one goes out at once.
    EXPECT_EQ(d->DBComboBoxMobile->currentText(), QStringLiteral("13900000001"));
    // The single send goes to the number in the combo box, so the fixed recipient that stopped the
    // batch does not stand in its way.
    d->QmBtnSendClick(d->QmBtnSend);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].second, QStringLiteral("通知"));
}

}  // namespace
