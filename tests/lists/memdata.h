/*
 * Two in-memory tables for grid tests, orders and the lines that refer to them through order_id,
 * filled in the constructor with three orders and three lines. addOrder and addLine each append
 * and post one row, and tests call them later to add rows to open tables. The lines are added out
 * of order, so an order's lines are not next to each other.
 */
#pragma once
// Two memory tables for grid tests: orders and their lines.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>
#include <ostream>

#include "platform/data/dataset.h"
#include "platform/data/types.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest uses these overloads to print QString values and lists readably when an expectation fails.
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }

struct Orders {
    std::unique_ptr<vx::data::MemTable> orders = std::make_unique<vx::data::MemTable>("orders");
    std::unique_ptr<vx::data::MemTable> lines = std::make_unique<vx::data::MemTable>("lines");

    Orders()
    {
        using vx::data::FieldType;
        orders->addField("id", FieldType::Integer);
        orders->addField("name", FieldType::String, {.size = 40});
        orders->addField("amount", FieldType::Float).setDisplayFormat("#,##0.00");
        orders->addField("day", FieldType::Date);
        orders->addField("at", FieldType::DateTime);
        orders->addField("ok", FieldType::Boolean);
        orders->addField("secret", FieldType::String, {.size = 10});
        lines->addField("order_id", FieldType::Integer);
        lines->addField("line", FieldType::String, {.size = 40});
        lines->addField("qty", FieldType::Integer);
        orders->open();
        lines->open();
        // Alpha gets a UTC date-time with milliseconds. Beta and gamma pass an invalid one, so
        // their at stays null, and gamma has no day either.
        addOrder(1, "alpha", 1234.5, QDate(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(8, 30, 15, 250), Qt::UTC),
                 true);
        addOrder(2, "beta", -2.25, QDate(2026, 3, 2), {}, false);
        addOrder(3, "gamma", 0, {}, {}, true);
        // Bolts and screws belong to order 1 but end up at rows 0 and 2, with order 3's nuts
        // between them.
        addLine(1, "bolts", 10);
        addLine(3, "nuts", 7);
        addLine(1, "screws", 5);
        // Leaves the orders cursor on the first record, alpha.
        orders->first();
    }

    void addOrder(int id, const QString& name, double amount, const QDate& day, const QDateTime& at, bool ok)
    {
        orders->append();
        (*orders)["id"].setInteger(id);
        (*orders)["name"].setString(name);
        (*orders)["amount"].setValue(amount);
        (*orders)["day"].setDate(day);
        // An invalid date-time is not written, so the field stays null.
        if (at.isValid()) (*orders)["at"].setDateTime(at);
        (*orders)["ok"].setBoolean(ok);
        (*orders)["secret"].setString("hidden");
        orders->post();
    }

    void addLine(int orderId, const QString& line, int qty)
    {
        lines->append();
        (*lines)["order_id"].setInteger(orderId);
        (*lines)["line"].setString(line);
        (*lines)["qty"].setInteger(qty);
        lines->post();
    }
};
