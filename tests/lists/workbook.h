#pragma once
// A written workbook read back through openpyxl, for assertions.
#include <QString>
#include <QStringList>
#include <vector>

struct Cell {
    QString type;  // "int", "float", "datetime", "str", "bool", "NoneType"
    QString text;
    QString format;
};

struct Sheet {
    struct Row {
        int level = 0;  // outline level
        std::vector<Cell> cells;
        // Texts of the cells, trailing empty cells left out.
        QStringList texts() const;
    };
    std::vector<Row> rows;
};

// Reads the first sheet; fails the test (and returns no rows) when it cannot.
Sheet readWorkbook(const QString& path);
