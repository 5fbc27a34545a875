// The link list model: headings, centred cells, the texts of a link's cells, and the
// signals a view relies on when links are appended, reported on, emptied or loaded.
#include "app/LinkListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include "model/LinkRemoval.h"

namespace {

// Only these four fields are set; the URL and everything else keep what a default CLink has. The
// caller moves the returned pointer into the array, which then owns the link.
std::unique_ptr<CLink> MakeLink(std::string fileName, int size, std::string status,
                                std::string error) {
    auto link = std::make_unique<CLink>();
    link->SetFileName(std::move(fileName));
    link->m_iSize = size;
    link->SetStatus(std::move(status));
    link->SetError(std::move(error));
    return link;
}

// Asks through data() as a view does. An invalid value also turns into an empty string here, so a
// test for a missing row or link must check isValid() itself.
QString Cell(const CLinkListModel& model, int row, int column) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

}  // namespace

TEST(LinkListModel, FourCentredColumnsWithTheirHeadings) {
    CLinkArray links;
    links.push_back(MakeLink("a.zip", 1, "local", ""));
    CLinkListModel model(links);
    ASSERT_EQ(model.columnCount(), 4);
    const char* const headings[] = {"F I L E", "Size", "Status", "Error"};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromLatin1(headings[c]));
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
        EXPECT_EQ(model.data(model.index(0, c), Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
        // Display only.
        EXPECT_FALSE(model.flags(model.index(0, c)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model.flags(model.index(0, c)) & Qt::ItemIsSelectable);
    }
}

// Sizes step by 1000 and show one decimal below 100 of a unit, none from there on: 99949 is 99,9
// kB, 250000 is 250 kB. Rounding can carry into the next unit: 999499 stays 999 kB, but 999500
// would round to 1000 kB and so becomes 1,0 MB.
TEST(LinkListModel, CellsShowTheLink) {
    struct Case {
        // Link texts are Windows-1252 bytes, which the model turns into Unicode: \x80 is the euro
        // sign. The literal with the umlaut is split because a hex escape swallows every hex digit
        // after it, and the "e" that follows \xDF is one.
        const char* fileName;
        int size;
        const char* status;
        const char* error;
        QString cells[4];
    } const cases[] = {
        {"", 0, "local", "", {"", "0 B", "local", ""}},  // URL ending in '/'
        {"big.iso", 512, "finished", "no error", {"big.iso", "512 B", "finished", "no error"}},
        {"x", -17, "downloading", "", {"x", "-17 B", "downloading", ""}},
        {"x", INT_MIN, "reget", "", {"x", "-2,1 GB", "reget", ""}},
        {"x", INT_MAX, "reget", "", {"x", "2,1 GB", "reget", ""}},
        {"x", 999, "", "", {"x", "999 B", "", ""}},
        {"x", 1000, "", "", {"x", "1,0 kB", "", ""}},
        {"x", 250000, "", "", {"x", "250 kB", "", ""}},
        {"x", 99949, "", "", {"x", "99,9 kB", "", ""}},
        {"x", 999499, "", "", {"x", "999 kB", "", ""}},
        {"x", 999500, "", "", {"x", "1,0 MB", "", ""}},
        {"x", 1948234, "", "", {"x", "1,9 MB", "", ""}},
        {"Gr\xFC\xDF"
         "e \x80.txt",
         1,
         "finished",
         "Datei \x84weg\x93",
         {QString::fromUtf8("Grüße €.txt"), "1 B", "finished", QString::fromUtf8("Datei „weg“")}},
    };
    CLinkArray links;
    for (const Case& c : cases) {
        links.push_back(MakeLink(c.fileName, c.size, c.status, c.error));
    }
    CLinkListModel model(links);
    // Must stop the test on a mismatch, since the loop below uses the model's row as an index into
    // the table of cases.
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << c);
            EXPECT_EQ(Cell(model, row, c), cases[row].cells[c]);
        }
    }
    EXPECT_FALSE(model.data(model.index(99, 0)).isValid());
    // The exact count in the size's tooltip.
    EXPECT_EQ(model.data(model.index(11, 1), Qt::ToolTipRole).toString(),
              QString::fromUtf8("1.948.234 Bytes"));
    // Row 3 is the INT_MIN case and row 11 above is 1948234; a case inserted before them shifts
    // both numbers.
    EXPECT_EQ(model.data(model.index(3, 1), Qt::ToolTipRole).toString(),
              QString::fromUtf8("-2.147.483.648 Bytes"));
}

TEST(LinkListModel, AppendTellsTheViewBeforeTheRowIsCounted) {
    CLinkArray links;
    CLinkListModel model(links);
    // Stays -1 if the signal never comes, so a missing signal fails the comparison with row 0 too.
    int countBeforeInsert = -1;
    // The link is already in the array when this runs, so the model has to answer with a row count
    // of its own and not with the array's size. Qt's views expect the old count until the
    // insertion is finished.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                     [&] { countBeforeInsert = model.rowCount(); });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

    for (int i = 0; i < 3; ++i) {
        links.push_back(MakeLink("f" + std::to_string(i), 0, "local", ""));
        model.RowAppended();
        ASSERT_EQ(inserted.count(), i + 1);
        // Argument 0 of rowsInserted is the parent index; the row numbers follow it.
        EXPECT_EQ(inserted.last().at(1).toInt(), i);  // first
        EXPECT_EQ(inserted.last().at(2).toInt(), i);  // last
        EXPECT_EQ(countBeforeInsert, i);
        EXPECT_EQ(model.rowCount(), i + 1);
        EXPECT_EQ(Cell(model, i, 0), QString("f%1").arg(i));
    }
    // Nothing new in the array: nothing to report.
    model.RowAppended();
    EXPECT_EQ(inserted.count(), 3);
}

TEST(LinkListModel, ChangedRowsRepaintTheirValueCells) {
    CLinkArray links;
    for (int i = 0; i < 5; ++i) {
        links.push_back(MakeLink("f", 0, "local", ""));
    }
    CLinkListModel model(links);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    links[1]->m_iSize = 512;
    links[1]->SetStatus("finished");
    links[1]->SetError("no error");
    model.RowChanged(1);
    ASSERT_EQ(changed.count(), 1);
    // The signal spans columns 1 to 3 only: size, status and error change during a download, while
    // the file name in column 0 is left out.
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, 3));
    EXPECT_EQ(Cell(model, 1, 1), "512 B");
    EXPECT_EQ(Cell(model, 1, 2), "finished");
    EXPECT_EQ(Cell(model, 1, 3), "no error");
    EXPECT_EQ(Cell(model, 1, 0), "f");

    // Ranges are cut to the five rows that exist: 3..99 becomes 3..4 and -5..1 becomes 0..1. A
    // range wholly past the end (7..9) or reversed (3..2) sends nothing.
    struct Case {
        int first, last;
        int top, bottom;  // -1: no signal
    } const cases[] = {{0, 4, 0, 4}, {3, 99, 3, 4}, {-5, 1, 0, 1}, {7, 9, -1, -1}, {3, 2, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // The spy keeps collecting, so without this changed[0] would still be the signal of an
        // earlier case.
        changed.clear();
        model.RowsChanged(c.first, c.last);
        if (c.top < 0) {
            EXPECT_EQ(changed.count(), 0);
            continue;
        }
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].toModelIndex(), model.index(c.top, 1));
        EXPECT_EQ(changed[0][1].toModelIndex(), model.index(c.bottom, 3));
    }
}

TEST(LinkListModel, EmptiedListResetsAndNeverReadsFreedLinks) {
    CLinkArray links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(MakeLink("f", i, "local", ""));
    }
    CLinkListModel model(links);
    QTableView view;
    view.setModel(&model);
    // Gives the view a selection on a row that is about to go, which the reset has to drop.
    view.selectRow(2);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    links.clear();
    // Between the change and its report the old rows still exist for the view, but empty.
    EXPECT_EQ(model.rowCount(), 3);
    // The index is still valid because the model counts three rows; data() must therefore check
    // the array itself before it reads a link.
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    model.AllRowsRemoved();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(view.selectionModel()->hasSelection());

    // The next link takes row 0.
    links.push_back(MakeLink("new", 0, "local", ""));
    model.RowAppended();
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Cell(model, 0, 0), "new");
}

TEST(LinkListModel, LoadedRowsArriveInOneReset) {
    CLinkArray links;
    CLinkListModel model(links);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 100000; ++i) {
        links.push_back(MakeLink("f", i, "local", ""));
    }
    model.RowsLoaded();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(model.rowCount(), 100000);
    // The last size is 99999 bytes, which is 99.999 kB; one decimal would round it to 100,0, so it
    // is shown without one.
    EXPECT_EQ(Cell(model, 99999, 1), "100 kB");
}

TEST(LinkListModel, ColumnWidthsArePartsOfTheListWidth) {
    // The shares are 30, 15, 25 and 29 percent, each rounded down: of 533, 159.9 gives 159 and
    // 154.57 gives 154. They add up to 99 percent, so the columns together never exceed the list's
    // width.
    struct Case {
        int width;
        std::array<int, 4> widths;
    } const cases[] = {
        {400, {120, 60, 100, 116}},
        {533, {159, 79, 133, 154}},
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(CLinkListModel::ColumnWidths(c.width), c.widths);
    }
}

// A filter keeps no stale copy of the list: each query sees the links appended since the one
// before it, and none of those removed meanwhile.
TEST(LinkListModel, EachFilterQuerySeesTheListAsItIsNow) {
    CLinkArray links;
    for (const char* name : {"match-1", "other", "match-2"}) {
        links.push_back(MakeLink(name, 0, "local", ""));
    }
    CLinkListModel model(links);
    model.RowsLoaded();
    // Sets a filter text, runs the event loop until the model has finished computing, ten seconds
    // at most, and returns the file names of the rows then shown.
    const auto apply = [&](const char* text) {
        CListQuery query;
        query.m_strText = text;
        model.SetQuery(query);
        QElapsedTimer waited;
        waited.start();
        while (model.Computing() && waited.elapsed() < 10000) QCoreApplication::processEvents();
        EXPECT_FALSE(model.Computing());
        QStringList shown;
        // With a filter set, rowCount() and the row passed to Cell refer to the rows shown, not to
        // positions in the array.
        for (int r = 0; r < model.rowCount(); ++r) shown << Cell(model, r, 0);
        return shown;
    };
    EXPECT_EQ(apply("match"), (QStringList{"match-1", "match-2"}));
    // Appended after that query: the next one takes it in.
    links.push_back(MakeLink("match-3", 0, "local", ""));
    model.RowAppended();
    EXPECT_EQ(apply("match-"), (QStringList{"match-1", "match-2", "match-3"}));
    // The first link goes; the query after that reads the list that stayed.
    model.BeforeLinksGo();
    // The removal has three steps in fixed order: BeforeLinksGo while the links still exist, the
    // removal from the array, then LinksRemoved with the same positions. The assertion keeps the
    // model from being told of a removal that did not happen.
    ASSERT_TRUE(RemoveLinksAt(links, {0}));
    model.LinksRemoved({0});
    links.push_back(MakeLink("match-4", 0, "local", ""));
    model.RowAppended();
    // match-1 was at position 0 and is gone; match-4 was appended while the previous filter was
    // still set.
    EXPECT_EQ(apply("match"), (QStringList{"match-2", "match-3", "match-4"}));
}
