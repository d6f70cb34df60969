/*
 * Each test gets its own Database, created fresh in SetUp, with store room 1 as the default for
 * tables named without a store-room prefix.
 */
#pragma once
// A fresh database in a temporary directory: root tables and store rooms 1 and 2.

#include "db/DataSet.h"
#include "db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        db = std::make_unique<gabrolix::db::Database>(tmp.path(), gabrolix::db::Database::Mode::Create);
        db->createRootTables();
        db->createStoreRoom(1);
        db->createStoreRoom(2);
        db->setDefaultStoreRoom(1);
    }

    void addMaterial(const QString& fok, const QString& nyilv, const QString& name, double stock = 0)
    {
        db->exec("INSERT INTO \"Raktar_1\\Anyag.DB\" (FokonyviSzam, NyilvSzam, Megnevezes, KeszletMennyiseg) "
                 "VALUES (:f, :n, :m, :k)",
                 {{":f", fok}, {":n", nyilv}, {":m", name}, {":k", stock}});
    }

    // Walks the data set from First to Eof, so the cursor is left past the last row.
    static QStringList Column(gabrolix::db::DataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(field).AsString();
        return out;
    }

    QTemporaryDir tmp;
    // Declared after tmp, so the database is destroyed before the temporary directory is removed.
    std::unique_ptr<gabrolix::db::Database> db;
};
