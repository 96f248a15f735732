// Entry points of the work areas that other parts of the program build. The main
// window's labels, icons and pane buttons call them by name; each part registers
// its own at start (see main.cpp). A name with nothing registered does nothing.
// An entry point receives the host interface (host.h), not the main window.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace kuta::app {

class Host;

class OpenerRegistry
{
public:
    using Opener = std::function<void(Host&)>;

    // Registers (or replaces) the entry point of a name; an empty function removes it.
    void set(const QString& name, Opener opener);
    bool has(const QString& name) const;
    // Runs the entry point; false when none is registered.
    bool run(const QString& name, Host& host) const;
    QStringList names() const;

    // When set, told the name of every entry point as it runs, before it runs (the test
    // runs keep the list of the entry points they reached).
    static void setRunObserver(std::function<void(const QString& name)> observer);

private:
    QHash<QString, Opener> openers_;
};

// What a command says when the window, list or report it names is not built yet;
// it says so before it does anything else.
inline const QString NotReadyText = QStringLiteral("Bu bölüm henüz hazırlanmadı.");

// The entry points, previews and reports that the main window's labels and panes,
// the list panes and their buttons name but that nothing builds yet. A test holds
// every name a control names to be built or on this list, and every name on it to be
// still unbuilt: whoever builds one takes it off.
const QStringList& namesNotBuiltYet();

// Names of the entry points the main window calls.
namespace opener {
// Exam selection and administration.
inline const QString FillExamPicker = QStringLiteral("FillExamPicker");
inline const QString RefreshExamPicker = QStringLiteral("RefreshExamPicker");
inline const QString CompactAndBackUp = QStringLiteral("CompactAndBackUp");
inline const QString RestoreBackup = QStringLiteral("RestoreBackup");
inline const QString DeleteExam = QStringLiteral("DeleteExam");
// Work areas of the navigation panel.
inline const QString ShowAnswerKeyEditor = QStringLiteral("ShowAnswerKeyEditor");
inline const QString ShowSheetCheck = QStringLiteral("ShowSheetCheck");
inline const QString EvaluateCurrentExam = QStringLiteral("EvaluateCurrentExam");
inline const QString ShowLists = QStringLiteral("ShowLists");
inline const QString ShowDetailedReportCard = QStringLiteral("ShowDetailedReportCard");
inline const QString ShowScoreCalculator = QStringLiteral("ShowScoreCalculator");
// Windows the main window's own openers show; each receives the checked type
// through the main window's state.
inline const QString frmSABITLER = QStringLiteral("frmSABITLER");
inline const QString frmSabitSBS = QStringLiteral("frmSabitSBS");
inline const QString frmSABITd = QStringLiteral("frmSABITd");
inline const QString frmSABITY = QStringLiteral("frmSABITY");
inline const QString frmSABITL1 = QStringLiteral("frmSABITL1");
inline const QString frmSABITL2 = QStringLiteral("frmSABITL2");
inline const QString frmSABITL3 = QStringLiteral("frmSABITL3");
inline const QString frmSABITL4 = QStringLiteral("frmSABITL4");
inline const QString TaniSabit = QStringLiteral("TaniSabit");
// The answer-key editors: panes of the main window for ÖSS, YGS, Fen/SBS and DBS,
// windows for LYS and TANI.
inline const QString OssKeyPane = QStringLiteral("OssKeyPane");
inline const QString YgsKeyPane = QStringLiteral("YgsKeyPane");
inline const QString FenKeyPane = QStringLiteral("FenKeyPane");
inline const QString DbsKeyPane = QStringLiteral("DbsKeyPane");
inline const QString LYSCevap = QStringLiteral("LYSCevap");
inline const QString TaniCevap = QStringLiteral("TaniCevap");
// The sheet checking: the record-check pane of ÖSS, the checking windows of the others.
inline const QString OssRecordCheck = QStringLiteral("OssRecordCheck");
inline const QString frmYGSKontrol = QStringLiteral("frmYGSKontrol");
inline const QString frmLYS1Kontrol = QStringLiteral("frmLYS1Kontrol");
inline const QString frmLYS2Kontrol = QStringLiteral("frmLYS2Kontrol");
inline const QString frmLYS3Kontrol = QStringLiteral("frmLYS3Kontrol");
inline const QString frmLYS4Kontrol = QStringLiteral("frmLYS4Kontrol");
inline const QString frmOSGECICI = QStringLiteral("frmOSGECICI");
inline const QString frmDBSGECICI = QStringLiteral("frmDBSGECICI");
inline const QString frmTaniKontrol = QStringLiteral("frmTaniKontrol");
inline const QString KonuGiris = QStringLiteral("KonuGiris");
inline const QString KonuGirisY = QStringLiteral("KonuGirisY");
inline const QString KonuDBS = QStringLiteral("KonuDBS");
inline const QString frmKonular = QStringLiteral("frmKonular");
inline const QString frmKonularY = QStringLiteral("frmKonularY");
inline const QString frmKonularDBS = QStringLiteral("frmKonularDBS");
inline const QString frmGruplar = QStringLiteral("frmGruplar");
inline const QString GenSabit = QStringLiteral("GenSabit");
inline const QString transfer = QStringLiteral("transfer");
inline const QString ePosta = QStringLiteral("ePosta");
inline const QString frmDatabase = QStringLiteral("frmDatabase");
inline const QString RehAna = QStringLiteral("RehAna");
// Buttons of the panes "Soru Analizleri" and "Grafik ve Diğer Listeler".
inline const QString StartGeneralQuestionAnalysis = QStringLiteral("StartGeneralQuestionAnalysis");
inline const QString StartGroupQuestionAnalysis = QStringLiteral("StartGroupQuestionAnalysis");
inline const QString StartStudentQuestionAnalysis = QStringLiteral("StartStudentQuestionAnalysis");
inline const QString RunMixedBookletAnalysis = QStringLiteral("RunMixedBookletAnalysis");
inline const QString RunMixedBookletAnalysisByGroup = QStringLiteral("RunMixedBookletAnalysisByGroup");
inline const QString pugrgraf = QStringLiteral("pugrgraf");
inline const QString degrgraf = QStringLiteral("degrgraf");
inline const QString DersGraf = QStringLiteral("DersGraf");
inline const QString grbbaz_tum = QStringLiteral("grbbaz_tum");
inline const QString ogrbaztum = QStringLiteral("ogrbaztum");
inline const QString FailedQuestionChoice = QStringLiteral("FailedQuestionChoice");
// Command79: prepares the question box of the lists, then runs FailedQuestionChoice.
inline const QString PrepareFailedQuestionChoice = QStringLiteral("PrepareFailedQuestionChoice");
} // namespace opener

} // namespace kuta::app
