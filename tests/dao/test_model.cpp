// Random operations of recordsets on two connections of one file, checked after every
// step against a small model of the order the data layer promises: table order is the
// order rows were added in, index order is by key then by that order; a current row
// stays current while it exists; a removed current row leaves its place, from which
// moves go to the rows around its key (rows added later included); a row is never
// given the rowid of one removed before it.
#include "daofixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>

using namespace kuta::dao;
using kuta::dao::test::StudentDb;

namespace {

struct Model
{
    std::map<qint64, QString> rows; // rowid -> E_ADI
    qint64 lastRowid = 0;

    // The sort key of a place: its key (index order only) and its rowid.
    struct Place
    {
        QString key;
        qint64 rowid = 0;
    };
    static bool less(bool indexed, const Place& a, const Place& b)
    {
        if (indexed && a.key != b.key)
            return a.key < b.key; // keys of capital letters without I: plain order is the collation
        return a.rowid < b.rowid;
    }
    // The row beyond `from` in the direction (nullopt: from before the first / after the last).
    std::optional<qint64> beyond(bool indexed, const std::optional<Place>& from, int direction) const
    {
        std::optional<Place> best;
        for (const auto& [rowid, key] : rows) {
            const Place p{key, rowid};
            if (from && !(direction > 0 ? less(indexed, *from, p) : less(indexed, p, *from)))
                continue;
            if (!best || (direction > 0 ? less(indexed, p, *best) : less(indexed, *best, p)))
                best = p;
        }
        return best ? std::optional<qint64>(best->rowid) : std::nullopt;
    }
};

struct Walker
{
    std::unique_ptr<Recordset> rs;
    bool indexed = false;
    enum class At { Row, Gap, Bof, Eof } at = At::Eof;
    Model::Place place; // the row (At::Row: its rowid) or the removed row's key and rowid
};

} // namespace

TEST(DaoModel, RandomOperationsOfTwoConnectionsKeepThePromisedOrder)
{
    StudentDb s;
    Database second;
    ASSERT_TRUE(second.open(s.folder.file("kbr.mdb")));
    Model model;
    std::vector<Walker> walkers;
    for (Database* db : {&s.db, &second})
        for (bool indexed : {false, true}) {
            Walker w;
            w.rs = db->openTable("Ogrenci");
            ASSERT_TRUE(w.rs);
            w.indexed = indexed;
            ASSERT_TRUE(w.rs->setIndex(indexed ? "E_ADI" : ""));
            walkers.push_back(std::move(w));
        }
    for (Walker& w : walkers)
        EXPECT_FALSE(w.rs->moveFirst()); // nothing yet: EOF
    std::mt19937 rng(20261214);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const QStringList keys = {"A", "AB", "B", "BA", "C", "D", "DE", "E"};

    // Moves the model of a walker as a move of the recordset goes; gives what it returns.
    auto move = [&](Walker& w, int direction, bool fromEnd) {
        if (!fromEnd &&
            ((w.at == Walker::At::Eof && direction > 0) || (w.at == Walker::At::Bof && direction < 0)))
            return false;
        std::optional<Model::Place> from;
        if (!fromEnd && (w.at == Walker::At::Row || w.at == Walker::At::Gap))
            from =
                w.at == Walker::At::Row ? Model::Place{model.rows.at(w.place.rowid), w.place.rowid} : w.place;
        if (!fromEnd && w.at == Walker::At::Bof && direction > 0)
            from.reset();
        if (!fromEnd && w.at == Walker::At::Eof && direction < 0)
            from.reset();
        const std::optional<qint64> to = model.beyond(w.indexed, from, direction);
        if (to) {
            w.at = Walker::At::Row;
            w.place = {model.rows.at(*to), *to};
            return true;
        }
        w.at = direction > 0 ? Walker::At::Eof : Walker::At::Bof;
        return !fromEnd;
    };

    for (int step = 0; step < 3000; ++step) {
        Walker& w = walkers[size_t(pick(int(walkers.size())))];
        Recordset& rs = *w.rs;
        const int op = pick(100);
        QString what;
        if (op < 22 && model.rows.size() < 40) {
            const QString key = keys[pick(int(keys.size()))];
            what = "add " + key;
            ASSERT_TRUE(rs.addNew());
            ASSERT_TRUE(rs.setValue("E_ADI", key));
            ASSERT_TRUE(rs.update()) << rs.database()->lastError().toStdString();
            const qint64 rowid = rs.lastModified();
            ASSERT_GT(rowid, model.lastRowid) << "step " << step << ": a rowid given again";
            model.lastRowid = rowid;
            model.rows[rowid] = key;
        } else if (op < 34) {
            what = "remove";
            const bool expected = w.at == Walker::At::Row;
            ASSERT_EQ(rs.remove(), expected) << "step " << step;
            if (expected) {
                const Model::Place gone{model.rows.at(w.place.rowid), w.place.rowid};
                model.rows.erase(gone.rowid);
                for (Walker& other : walkers)
                    if (other.at == Walker::At::Row && other.place.rowid == gone.rowid) {
                        other.at = Walker::At::Gap;
                        other.place = gone;
                    }
            }
        } else if (op < 44) {
            const QString key = keys[pick(int(keys.size()))];
            what = "edit to " + key;
            const bool expected = w.at == Walker::At::Row;
            ASSERT_EQ(rs.edit(), expected) << "step " << step;
            if (expected) {
                ASSERT_TRUE(rs.setValue("E_ADI", key));
                ASSERT_TRUE(rs.update());
                model.rows[w.place.rowid] = key;
            }
        } else if (op < 52 && w.indexed) {
            const QString key = keys[pick(int(keys.size()))];
            what = "seek " + key;
            std::optional<qint64> found;
            for (const auto& [rowid, k] : model.rows)
                if (k == key && !found)
                    found = rowid; // the first of equal keys in index order: the lowest rowid
            ASSERT_EQ(rs.seek("=", key), bool(found)) << "step " << step;
            if (found) {
                w.at = Walker::At::Row;
                w.place = {key, *found};
            } else {
                // No current row until the next move: start again from the first.
                move(w, 1, true);
                rs.moveFirst();
            }
        } else if (op < 56) {
            what = "first";
            EXPECT_EQ(rs.moveFirst(), move(w, 1, true)) << "step " << step;
        } else if (op < 60) {
            what = "last";
            EXPECT_EQ(rs.moveLast(), move(w, -1, true)) << "step " << step;
        } else if (op < 82) {
            what = "next";
            EXPECT_EQ(rs.moveNext(), move(w, 1, false)) << "step " << step;
        } else {
            what = "previous";
            EXPECT_EQ(rs.movePrevious(), move(w, -1, false)) << "step " << step;
        }
        // Every recordset against the model; the values are read only now and then, so
        // that rows are also removed under recordsets that never read them.
        for (size_t i = 0; i < walkers.size(); ++i) {
            Walker& v = walkers[i];
            SCOPED_TRACE(QString("step %1 (%2 by %3), recordset %4")
                             .arg(step)
                             .arg(what)
                             .arg(&w - &walkers[0])
                             .arg(i)
                             .toStdString());
            ASSERT_EQ(v.rs->hasCurrent(), v.at == Walker::At::Row);
            if (v.at == Walker::At::Row) {
                ASSERT_EQ(v.rs->bookmark(), v.place.rowid);
                if (pick(3) == 0) {
                    ASSERT_EQ(v.rs->text("E_ADI"), model.rows.at(v.place.rowid));
                }
            }
            if (v.at == Walker::At::Eof) {
                ASSERT_TRUE(v.rs->eof());
            }
            if (v.at == Walker::At::Bof) {
                ASSERT_TRUE(v.rs->bof());
            }
        }
        if (step % 100 == 0) {
            ASSERT_EQ(walkers[0].rs->recordCount(), int(model.rows.size()));
        }
    }
}
