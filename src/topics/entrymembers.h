// The question-topic entry windows: KonuGiris (Fen/SBS), KonuGirisY (YGS) and KonuDBS
// (DBS), one member row each, and the topics of a code list as their choice boxes offer
// them: each entry carries its topic's code, so a box is shown and saved by code.
#pragma once

#include "app/appstate.h"
#include "topics/topicmap.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QEvent;

namespace kuta::topics {

struct EntryMember
{
    QString formName; // "KonuGirisY"
    QString caption;
    app::ExamType type = app::ExamType::None; // whose current exam the window edits
    app::WhichDb db = app::WhichDb::Main;
    QString mapPrefix;              // map table = prefix + exam number
    QString codeList;               // the topic code list
    int questions = 0;              // questions of the map
    int rows = 0;                   // boxes in one column (DBS: the rows that scroll)
    QStringList subjects;           // the subject box's entries; empty: no subject box (DBS)
    QStringList booklets;           // the booklet box's entries
    std::vector<MapColumn> columns; // subject and booklet to map column
};

const EntryMember& konuGirisMember();  // Fen/SBS
const EntryMember& konuGirisYMember(); // YGS
const EntryMember& konuDbsMember();    // DBS

// A topic of a code list as the boxes offer it.
struct TopicChoice
{
    QString code;
    QString name; // without surrounding blanks
    QString subject;
};

// The topics of a code list in the order of its index E_GrNo (rows without a name left
// out); empty when the table can't be read.
std::vector<TopicChoice> readTopicList(dao::Database* db, const QString& table);
// Fills a choice box with the topics, sorted by name in Turkish order, each entry with
// its code as item data; nothing is chosen.
void fillTopicBox(QComboBox* box, const std::vector<TopicChoice>& topics);
// The code as the list holds it (letter case aside); empty when the list has no such code.
QString listedCode(const std::vector<TopicChoice>& topics, const QString& code);
// Chooses the entry of a code (letter case aside); nothing when the code is empty or
// no entry has it.
void chooseCode(QComboBox* box, const QString& code);
// The code of the entry chosen; empty when none is.
QString chosenCode(const QComboBox* box);

// True for the focus coming into a topic box from elsewhere (the TAB key, a click); not
// for the focus coming back from the box's own list or from another window.
bool entersBox(const QEvent* event);

// The space bar in a topic box: its release empties the box and runs `emptied`; neither
// its press nor its release opens the list. True when the event was the space bar's.
bool spaceEmptiesBox(QEvent* event, QComboBox* box, const std::function<void()>& emptied);

// The map table of the member's current exam; empty while the type has no exam.
QString mapTableName(const app::AppState& state, const EntryMember& member);
dao::Database* entryDatabase(app::AppState& state, const EntryMember& member);

} // namespace kuta::topics
