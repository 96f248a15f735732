// The sort-order choices of the four list panes and the LYS window.
#include "app/sortorder.h"

#include <gtest/gtest.h>

using namespace kuta::app;

// Checks each pane's choice count and order: every list starts with the default text, has "Öğrenci
// No" second, and holds no text twice.
TEST(SortOrder, ListsInComboOrder)
{
    EXPECT_EQ(sortChoices(SortPane::Oss).size(), 14);
    EXPECT_EQ(sortChoices(SortPane::Dbs).size(), 5);
    EXPECT_EQ(sortChoices(SortPane::FenSbs).size(), 14);
    EXPECT_EQ(sortChoices(SortPane::Ygs).size(), 14);
    EXPECT_EQ(sortChoiceTexts(SortPane::Lys), QStringList({"Adı Soyadı", "Öğrenci No"}));
    for (SortPane pane : {SortPane::Oss, SortPane::Dbs, SortPane::FenSbs, SortPane::Ygs, SortPane::Lys}) {
        const QStringList texts = sortChoiceTexts(pane);
        EXPECT_EQ(texts.first(), kDefaultSortText);
        EXPECT_EQ(texts.at(1), QStringLiteral("Öğrenci No"));
        // A set drops duplicates, so equal sizes mean no two choices share a text.
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()); // all different
    }
    EXPECT_EQ(sortChoiceTexts(SortPane::Dbs),
              QStringList({"Adı Soyadı", "Öğrenci No", "Puan", "Grup No - Puan", "Grup No - No"}));
    EXPECT_EQ(sortChoiceTexts(SortPane::Ygs).last(), QStringLiteral("YGS6 Puanı (Grup)"));
    EXPECT_EQ(sortChoiceTexts(SortPane::FenSbs).last(), QStringLiteral("Toplam Ağırlıklı Puan"));
    EXPECT_EQ(sortChoiceTexts(SortPane::Oss).last(), QStringLiteral("Eşit Ağırlıklı Puan - 2"));
}

TEST(SortOrder, MatchedTextsSetIndexAndGroupFlag)
{
    // Each case pairs a pane and a combo text with the index name and group flag the choice must
    // leave.
    struct Case
    {
        SortPane pane;
        QString text;
        QString index;
        int byGroup;
    };
    const Case cases[] = {
        {SortPane::Oss, "Grup No (Sayısal - 1)", "GrupSay1", 1},
        {SortPane::Oss, "Adı Soyadı", "Adi", 0},
        {SortPane::Oss, "Eşit Ağırlıklı Puan - 2", "der_ea2", 0},
        {SortPane::FenSbs, "Grup 2 (Okul)", "E_Gr2", 1},
        {SortPane::FenSbs, "Toplam Ağırlıklı Puan", "E_Top_Der", 0},
        {SortPane::FenSbs, "Adı Soyadı", "E_Adi", 0},
        {SortPane::FenSbs, "Grup No (Sosyal Bilgiler)", "GrupSos", 1},
        {SortPane::Dbs, "Grup No - Puan", "GrupSos", 1},
        {SortPane::Dbs, "Öğrenci No", "E_DERNO", 0},
        {SortPane::Dbs, "Puan", "der_sos", 0},
        {SortPane::Ygs, "YGS4 Puanı (Grup)", "gder4", 1},
        {SortPane::Ygs, "YGS4 Puanı", "der4", 0},
        {SortPane::Ygs, "Öğrenci No", "DERNO", 0},
        // The LYS orders never touch the group flag.
        {SortPane::Lys, "Öğrenci No", "DERNO", 1},
        {SortPane::Lys, "Adı Soyadı", "Adi", 1},
    };
    for (const Case& c : cases) {
        // The state starts as "eski" with the flag at 1, so a field the call leaves alone keeps
        // that value. This is how the LYS cases show they keep the flag at 1.
        SortState state{"eski", "eski", 1};
        applySortKey(c.pane, c.text, state);
        EXPECT_EQ(state.indexName, c.index) << c.text.toStdString();
        EXPECT_EQ(state.byGroup, c.byGroup) << c.text.toStdString();
        EXPECT_EQ(state.caption, c.text);
    }
}

TEST(SortOrder, UnmatchedTextKeepsIndexAndTakesCaption)
{
    // Exact comparison: case, trailing blanks and empty texts match nothing.
    for (const QString& text : {QString(), QStringLiteral("adı soyadı"), QStringLiteral("Puan "),
                                QStringLiteral("Grup No - puan")}) {
        SortState state;
        // A matched DBS text first sets the index to "GrupSos" and the flag to 1, so the unmatched
        // call shows what it keeps and what it resets.
        SortKeyDbs(QStringLiteral("Grup No - Puan"), state);
        ASSERT_EQ(state.byGroup, 1);
        SortKeyDbs(text, state);
        EXPECT_EQ(state.indexName, "GrupSos");
        EXPECT_EQ(state.caption, text);
        EXPECT_EQ(state.byGroup, 0); // the DBS, ÖSS and YGS procedures reset the flag first
    }
}

TEST(SortOrder, GroupFlagAfterUnmatchedTextDependsOnPane)
{
    const QString unmatched = QStringLiteral("yok");
    // Each unmatched call follows a matched DBS call that sets the flag to 1 again. A 0 afterwards
    // is then the reset of that pane, not a value left from before.
    SortState state;
    SortKeyDbs(QStringLiteral("Grup No - Puan"), state);
    SortKeyOss(unmatched, state);
    EXPECT_EQ(state.byGroup, 0);

    SortKeyDbs(QStringLiteral("Grup No - Puan"), state);
    SortKeyYgs(unmatched, state);
    EXPECT_EQ(state.byGroup, 0);

    SortKeyDbs(QStringLiteral("Grup No - Puan"), state);
    // Here the state holds "GrupSos" and flag 1 from the DBS call above, and the unmatched text
    // changes neither.
    SortKeyFenSbs(unmatched, state);
    EXPECT_EQ(state.byGroup, 1); // Fen/SBS leaves the flag of the previous order
    EXPECT_EQ(state.indexName, "GrupSos");

    // No DBS call comes first here. The flag of 1 and "GrupSos" are still the ones kept through
    // the Fen/SBS call.
    SortKeyLys(unmatched, state);
    EXPECT_EQ(state.byGroup, 1); // and so does LYS
    EXPECT_EQ(state.indexName, "GrupSos");
    EXPECT_EQ(state.caption, unmatched);
}

TEST(SortOrder, DefaultTextGivesNameOrder)
{
    // The same default text gives "Adi" in the ÖSS and YGS panes but "E_Adi" in the DBS and
    // Fen/SBS panes. One state is passed through all four calls, and each call sets the index
    // again.
    SortState state;
    SortKeyOss(kDefaultSortText, state);
    EXPECT_EQ(state.indexName, "Adi");
    SortKeyYgs(kDefaultSortText, state);
    EXPECT_EQ(state.indexName, "Adi");
    SortKeyDbs(kDefaultSortText, state);
    EXPECT_EQ(state.indexName, "E_Adi");
    SortKeyFenSbs(kDefaultSortText, state);
    EXPECT_EQ(state.indexName, "E_Adi");
    EXPECT_EQ(state.caption, kDefaultSortText);
}
