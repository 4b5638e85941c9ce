/*
 * Builds and fills in-memory tables for the user-interface tests and turns Qt model-tester
 * complaints into test failures. A ModelCheck installs a message handler that gathers non-debug
 * messages from the "qt.modeltest" categories while a QAbstractItemModelTester in warning mode
 * watches the model. Its destructor destroys the tester, restores the previous handler and then
 * fails the test if anything was gathered. The gathered messages sit in one file-level list that
 * each new ModelCheck clears.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/core/error.h"

namespace vx::ui::test {

using vx::data::FieldType;

std::unique_ptr<vx::data::MemTable> people()
{
    auto t = std::make_unique<vx::data::MemTable>("dsPeople");
    t->addField("name", FieldType::String, {.size = 20});
    t->addField("age", FieldType::Integer);
    t->addField("amount", FieldType::Float);
    t->addField("born", FieldType::Date);
    t->addField("active", FieldType::Boolean);
    t->addField("grp", FieldType::String, {.size = 5});
    t->open();
    return t;
}

void addRow(vx::data::Dataset& ds, const QVariantList& values)
{
    ds.append();
    // Values go to fields by position, so fields past values.size() keep whatever append gave
    // them.
    for (int i = 0; i < values.size(); ++i) ds.fieldAt(i).setValue(values[i]);
    ds.post();
}

QStringList column(const vx::data::Dataset& ds, const QString& field)
{
    QStringList out;
    const int f = ds.fieldByName(field).index();
    for (int r = 0; r < ds.recordCount(); ++r) out << ds.valueAt(r, f).toString();
    return out;
}

void expectError(const std::function<void()>& f, const QString& message)
{
    try {
        f();
        // Reached only when f returns normally; exceptions other than vx::Error pass through
        // uncaught.
        ADD_FAILURE() << "no error, expected: " << message.toStdString();
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message().toStdString(), message.toStdString());
    }
}

namespace {
QStringList g_failures;
void collect(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    // Debug output from the tester is ignored; only warnings and worse become failures.
    if (ctx.category && QByteArray(ctx.category).startsWith("qt.modeltest") && type != QtDebugMsg) g_failures << msg;
}
}  // namespace

ModelCheck::ModelCheck(QAbstractItemModel* model) : previous_(qInstallMessageHandler(collect))
{
    g_failures.clear();
    tester_ =
        std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

ModelCheck::~ModelCheck()
{
    // The tester goes first, so it stops watching before the previous handler comes back.
    tester_.reset();
    qInstallMessageHandler(previous_);
    EXPECT_TRUE(g_failures.isEmpty()) << g_failures.join("\n").toStdString();
}

}  // namespace vx::ui::test
