#pragma once
// Memory tables for the user-interface tests.
#include <functional>
#include <memory>

#include <QAbstractItemModelTester>
#include <QStringList>
#include <QVariantList>

#include "platform/data/dataset.h"

namespace vx::ui::test {

// A table of people: name (text 20), age (integer), amount (float),
// born (date), active (Boolean), grp (text 5).
std::unique_ptr<vx::data::MemTable> people();

// Appends and posts one row with values in field order (fewer values leave
// the rest null).
void addRow(vx::data::Dataset& ds, const QVariantList& values);

// The values of one field over all rows, as text.
QStringList column(const vx::data::Dataset& ds, const QString& field);

// Runs f, expecting a vx::Error with exactly this message.
void expectError(const std::function<void()>& f, const QString& message);

// Watches a model with Qt's model tester while it lives; its complaints
// become test failures.
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model);
    ~ModelCheck();
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

private:
    std::unique_ptr<QAbstractItemModelTester> tester_;
    QtMessageHandler previous_;
};

}  // namespace vx::ui::test
