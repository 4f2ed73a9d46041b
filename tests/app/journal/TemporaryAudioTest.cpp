// The audio the program keeps in its temporary folder: what the user throws
// away leaves the disk (a cancelled take at once, the rest at a clean exit),
// what a saved project names stays; an older project's audio there is
// never touched; Save's move reaches every holder of the moved file; what a run
// that died made comes back as WAV files at the next start; leftovers of
// killed saves and exports go; deleted folders are made again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "AudioFixtures.h"
#include "AudioJournal.h"
#include "FileReplace.h"
#include "Folders.h"
#include "project/ProjectFixture.h"
#include "project/ProjectSamples.h"
#include "ReportRecorder.h"
#include "edit/EditOperation.h"
#include "requests/ImportExportRequests.h"
#include "requests/ProjectRequests.h"

namespace tessiro::test {
namespace {

constexpr const char* kOlderName = "QRVD_20190304050607_42";

bool Exists(const std::string& path) { return platform::FileExists(path); }

std::vector<uint8_t> Ramp(size_t bytes, int seed) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed);
  return data;
}

class TemporaryAudioTest : public ProjectTest {
 protected:
  std::string Temp() const { return audio / "qvk_temp"; }
  std::string OlderPcm() const { return Temp() + "/" + kOlderName + ".pcm"; }
  std::string OlderPek() const { return Temp() + "/" + kOlderName + ".pek"; }

  // A project an older version saved: its audio lies in the temporary folder,
  // made before this run, and tracks 0 and 1 play the same file.
  std::string WriteOlderProject() {
    platform::CreateFolder(Temp());
    ProjectImage image;
    ProjectSnippetRecord snippet;
    snippet.tempo = image.tempo;
    snippet.length = snippet.end = kSampleAudioFrames;
    snippet.segment.tempo = image.tempo;
    snippet.segment.pcmPath = OlderPcm();
    snippet.segment.pekPath = OlderPek();
    snippet.segment.state = {kSampleAudioFrames, 0, kSampleAudioFrames, kSampleAudioFrames, 0, 0, 0,
                             CAudioSegment::kMarkerUnset, CAudioSegment::kMarkerUnset, CAudioSegment::kMarkerUnset};
    image.tracks[0].snippets = {snippet};
    snippet.start = 1000;
    snippet.end = 1000 + kSampleAudioFrames;
    image.tracks[1].snippets = {snippet};
    WriteAudioOf(image);
    return WriteBytes("older.qvk", BytesOf(image));
  }

  std::vector<std::string> Journals() const { return platform::ListFolder(Temp(), ".journal"); }

  // The one snippet on a track.
  std::shared_ptr<CAudioSnippet> OnlySnippetOf(int track) {
    CAudioTrack* t = nullptr;
    app->project.FindTrack(track, &t);
    if (!t) return nullptr;
    const auto snippets = t->Snippets().Snippets();
    return snippets.size() == 1 ? snippets[0] : nullptr;
  }

  void DeleteOnly(int track) {
    app->project.DeselectAllSnippets();
    app->project.SelectTrack(track);
    std::shared_ptr<CAudioSnippet> snippet = OnlySnippetOf(track);
    ASSERT_TRUE(snippet);
    snippet->selected = 1;
    ASSERT_EQ(app->DeleteSelectedSnippets(), status::kDone);
  }

  // The card's clock and the user-interface thread moved on together.
  void Run(uint32_t ms) {
    for (uint32_t done = 0; done < ms; done += 10) {
      wave->Advance(10);
      seams.thread.Advance(10);
    }
  }

  // The project's question before it is given up, answered No.
  void AnswerNo() {
    seams.ui.ExpectRequest<ModifiedProjectRequest>(ModifiedProjectRequest::Result{ModifiedProjectRequest::Answer::No});
  }
  // The program closed as its main window closes it, No to saving when it asks.
  void Quit() {
    app->StopAllForClose();
    if (app->modified) AnswerNo();
    ASSERT_EQ(app->QuerySaveModified(), status::kDone);
    Stop();
  }

  // A second of recording on the armed track, kept with the window's Stop.
  std::shared_ptr<CAudioSegment> RecordTake(int track) {
    CAudioTrack* t = nullptr;
    app->project.FindTrack(track, &t);
    if (t && !t->armed) app->project.ToggleArm(track);
    app->OnRecordProject();
    EXPECT_EQ(app->recording.load(), 1);
    Run(1000);
    app->OnRecordingWindowStop();
    std::shared_ptr<CAudioSegment> segment;
    if (t && t->Snippets().GetCount() > 0) t->Snippets().Snippets().back()->GetSegment(&segment);
    EXPECT_TRUE(segment && segment->length > 0);
    return segment;
  }
  // A second recorded into the Audio Editor, kept.
  std::shared_ptr<CAudioSegment> RecordIntoEditor() {
    app->OpenRecordSegmentWindow();
    app->StartEditorRecording(0, 2);
    EXPECT_EQ(app->recording.load(), 1);
    Run(1000);
    app->FinishEditorRecording();
    EXPECT_TRUE(app->editorSegment && app->editorSegment->length > 0);
    return app->editorSegment;
  }
  // The raw audio files of the takes under way.
  std::vector<std::string> TakeFiles() const {
    std::vector<std::string> files;
    for (const auto& segment : app->recordSegments) {
      if (segment) files.push_back(segment->GetPcmFileName());
    }
    return files;
  }
  void ExpectGoneAtOnce(const std::vector<std::string>& files) {
    ASSERT_FALSE(files.empty());
    for (const std::string& pcm : files) {
      EXPECT_FALSE(Exists(pcm)) << pcm;
      EXPECT_FALSE(Exists(pcm.substr(0, pcm.size() - 3) + "pek")) << pcm;
    }
  }
};

// Every road by which a user throws audio away, each in a run of its own over
// one audio folder: the temporary folder is as it was after each, and the
// audio of the projects saved on the way stays where they name it.
TEST_F(TemporaryAudioTest, WhatTheUserThrowsAwayLeavesTheDiskAndWhatASavedProjectNamesStays) {
  const std::string older = WriteOlderProject();
  WriteBytes("qvk_temp/keep.txt", {1});
  const std::string wave = WriteBytes("in.wav", MakePcmWave({44100, 2, 16}, Ramp(44100 * 4, 9)));
  const std::map<std::string, uintmax_t> before = FilesAndSizes(Temp());

  std::vector<std::string> saved;  // audio files saved projects name
  auto keepSaved = [&saved](const CAudioSegment& segment) {
    saved.push_back(segment.GetPcmFileName());
    saved.push_back(segment.GetPeakFileName());
  };
  struct Road {
    const char* what;
    int runs;
    std::function<void()> walk;  // in a started program, up to its close
  };
  const std::vector<Road> roads = {
      {"a take, and No on quitting", 10, [&] {
         RecordTake(0);
         Quit();
       }},
      {"a take, and No on New", 1, [&] {
         RecordTake(0);
         AnswerNo();
         ASSERT_EQ(app->NewProject(), status::kDone);
         Quit();
       }},
      {"an import, and No on Open", 1, [&] {
         app->project.SelectTrack(2);
         seams.ui.ExpectFile(wave);
         ASSERT_EQ(app->ImportAudioToTrack(), status::kDone);
         AnswerNo();
         ASSERT_EQ(app->OpenProject(older), status::kDone);
         Quit();
       }},
      {"Cancel in the recording window", 1, [&] {
         app->project.ToggleArm(0);
         app->project.ToggleArm(1);
         app->OnRecordProject();
         Run(1000);
         const std::vector<std::string> takes = TakeFiles();
         ASSERT_EQ(takes.size(), 2u);
         for (const std::string& pcm : takes) ASSERT_TRUE(Exists(pcm));
         app->OnRecordingWindowCancel();
         ExpectGoneAtOnce(takes);
         Quit();
       }},
      {"Cancel in the Audio Editor's recording window", 1, [&] {
         app->OpenRecordSegmentWindow();
         app->StartEditorRecording(0, 1);
         Run(1000);
         const std::vector<std::string> take = TakeFiles();
         app->CancelEditorRecording();
         ExpectGoneAtOnce(take);
         EXPECT_FALSE(app->editorSegment);
         Quit();
       }},
      {"a take undone, then the project saved", 1, [&] {
         RecordTake(0);
         ASSERT_EQ(app->OnUndo(), status::kDone);
         ASSERT_EQ(app->SaveProject(audio / "undone.qvk"), status::kDone);
         Quit();
       }},
      {"a saved take kept, a later one thrown away", 1, [&] {
         std::shared_ptr<CAudioSegment> first = RecordTake(0);
         ASSERT_EQ(app->SaveProject(audio / "first.qvk"), status::kDone);
         keepSaved(*first);
         RecordTake(1);
         Quit();
       }},
      {"a take copied, its project thrown away, pasted into a project saved", 1, [&] {
         std::shared_ptr<CAudioSegment> take = RecordIntoEditor();
         ASSERT_EQ(app->CopyToAudioClipboard(take.get(), EditRangeWhole), status::kDone);
         AnswerNo();
         ASSERT_EQ(app->NewProject(), status::kDone);
         ASSERT_EQ(app->PasteIntoEmptyEditor(), status::kDone);
         ASSERT_EQ(app->SaveProject(audio / "pasted.qvk"), status::kDone);
         keepSaved(*app->editorSegment);
         Quit();
       }},
  };
  for (const Road& road : roads) {
    for (int run = 0; run < road.runs; ++run) {
      SCOPED_TRACE(std::string(road.what) + ", run " + std::to_string(run + 1));
      StartApp();
      road.walk();
      if (app) Stop();
      EXPECT_EQ(FilesAndSizes(Temp()), before);
      for (const std::string& path : saved) EXPECT_TRUE(Exists(path)) << path;
    }
  }
  // The saved projects open whole: nothing they name was taken.
  StartApp();
  for (const char* name : {"first.qvk", "pasted.qvk"}) {
    EXPECT_EQ(app->OpenProject(audio / name), status::kDone) << name;
  }
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(TemporaryAudioTest, AtExitOnlyAudioThisRunMadeThatNoProjectNamesIsDeleted) {
  const std::string older = WriteOlderProject();
  WriteBytes("qvk_temp/keep.txt", {1});
  WriteBytes("qvk_temp/QRVDx.wav", {2});
  StartApp();
  ASSERT_EQ(app->OpenProject(older), status::kDone);  // and closed unchanged

  struct Made {
    const char* what;
    std::string pcm, pek;
    bool stays;
  };
  std::vector<Made> made;
  auto note = [&made](const char* what, const CAudioSegment& segment, bool stays) {
    made.push_back({what, segment.GetPcmFileName(), segment.GetPeakFileName(), stays});
  };
  note("what nothing names", *MakeTempSegment(100, 2, 1), false);
  // The undo history and the clipboards end with the program: nothing can reach their audio after it.
  note("what only the undo history names", *AddTempSnippet(2, 0, 200, 2, 2)->Segment(), false);
  DeleteOnly(2);
  app->audioClipboard = MakeTempSegment(300, 1, 3);
  note("the audio clipboard's", *app->audioClipboard, false);
  note("what the open project names, No to saving it", *AddTempSnippet(3, 0, 400, 1, 4)->Segment(), false);
  auto empty = std::make_shared<CAudioSegment>(app->tempFolder);
  empty->SetFormat(AudioQuality{44100, 2, 16});
  ASSERT_EQ(empty->Open(1), 1);
  ASSERT_EQ(empty->Close(), 1);
  auto holdsNothing = std::make_shared<CAudioSnippetExtended>(empty);
  holdsNothing->tempo = app->project.tempo;
  holdsNothing->length = holdsNothing->end = 100;
  ASSERT_EQ(app->project.AddSnippetToTrack(holdsNothing, 4), 1);
  note("an empty file the open project names", *empty, false);
  empty.reset();
  holdsNothing.reset();
  for (const Made& m : made) ASSERT_TRUE(Exists(m.pcm)) << m.what;
  ASSERT_EQ(Journals().size(), 1u);

  Quit();
  for (const Made& m : made) {
    EXPECT_EQ(Exists(m.pcm), m.stays) << m.what;
    EXPECT_EQ(Exists(m.pek), m.stays) << m.what;
  }
  // The older project's only copy, and files that are none of the program's.
  for (const std::string& path : {OlderPcm(), OlderPek(), Temp() + "/keep.txt", Temp() + "/QRVDx.wav"}) {
    EXPECT_TRUE(Exists(path)) << path;
  }
  EXPECT_TRUE(Journals().empty());
}

TEST_F(TemporaryAudioTest, SavingMovesSharedAudioForEveryHolderSoUndoRestoresItsSound) {
  const std::string older = WriteOlderProject();
  StartApp();
  ASSERT_EQ(app->OpenProject(older), status::kDone);
  const uint32_t frames = kSampleAudioFrames + 1000;
  const std::vector<int16_t> both = RenderMix(frames);
  ASSERT_TRUE(std::any_of(both.begin() + 2000, both.end(), [](int16_t s) { return s != 0; }));
  // Loading gave each snippet a segment of its own on the one file; the deleted
  // one lives on in the undo history, and a copy of the other in the clipboard.
  DeleteOnly(1);
  app->project.SelectTrack(0);
  OnlySnippetOf(0)->selected = 1;
  ASSERT_EQ(app->CopySnippets(), status::kDone);

  ASSERT_EQ(app->SaveProject(audio / "saved.qvk"), status::kDone);
  ASSERT_FALSE(Exists(OlderPcm()));
  ASSERT_EQ(app->OnUndo(), status::kDone);
  EXPECT_EQ(RenderMix(frames), both);
  CAudioSegment::ForEachLive([this](CAudioSegment& segment) {
    EXPECT_EQ(platform::FolderOfPath(segment.GetPcmFileName()), audio / "qvk_data");
    EXPECT_TRUE(Exists(segment.GetPcmFileName()));
    EXPECT_TRUE(Exists(segment.GetPeakFileName()));
  });
  EXPECT_TRUE(Reports().Take().empty());
}

TEST_F(TemporaryAudioTest, WhatADeadRunMadeComesBackAsWaveFilesOnceAndNothingElseIsTouched) {
  WriteOlderProject();  // its audio: no journal lists it
  const std::vector<uint8_t> stereo = Ramp(44100 * 4, 1);
  // A take cut in the middle of a frame: the file keeps whole frames.
  const std::vector<uint8_t> mono = Ramp(22050 * 2 + 1, 2);
  std::string stamp, journal;
  std::vector<std::string> raw;
  {
    CAudioJournal dead;
    ASSERT_TRUE(dead.Begin(Temp()));
    journal = dead.Path();
    auto add = [&](const std::string& name, uint16_t channels, const std::vector<uint8_t>* data) {
      const std::string pcm = Temp() + "/" + name + ".pcm";
      dead.Note(pcm, Temp() + "/" + name + ".pek", channels);
      if (!data) return;  // a file its run moved away (a save), or never wrote
      platform::CreateFolder(Temp());
      tessiro::test::WriteBytes(pcm, *data);
      tessiro::test::WriteBytes(Temp() + "/" + name + ".pek", {1, 2, 3, 4});
      raw.push_back(pcm);
    };
    const std::vector<uint8_t> none;
    add("QRVD_20240102030405_1", 2, &stereo);
    add("QRVD_20240102030405_2", 1, &mono);
    add("QRVD_20240102030405_3", 2, &none);
    add("QRVD_20240102030405_4", 2, nullptr);
    // The run dies here: its journal stays, and nobody holds it.
  }
  const std::string name = platform::ListFolder(Temp(), ".journal").at(0);
  stamp = name.substr(std::string("qvk_run_").size(), 14);
  const std::string folder = audio / ("qvk_recovered/" + stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                                      stamp.substr(6, 2) + "_" + stamp.substr(8, 2) + "-" + stamp.substr(10, 2) +
                                      "-" + stamp.substr(12, 2));
  seams.ui.ExpectBox("Tessiro did not end properly the last time it ran. The audio it had recorded or made and not "
                     "saved is kept as 2 WAV files of up to 1.0 seconds each in:\n\n" +
                     folder + "\n\nFile > Import Audio File to Track brings them into a project.");
  StartApp();

  EXPECT_EQ(platform::ListFolder(folder),
            (std::vector<std::string>{"QRVD_20240102030405_1.wav", "QRVD_20240102030405_2.wav"}));
  std::vector<uint8_t> wholeMono = mono;
  wholeMono.pop_back();
  EXPECT_EQ(ReadBytes(folder + "/QRVD_20240102030405_1.wav"), MakePcmWave({44100, 2, 16}, stereo));
  EXPECT_EQ(ReadBytes(folder + "/QRVD_20240102030405_2.wav"), MakePcmWave({44100, 1, 16}, wholeMono));
  for (const std::string& pcm : raw) EXPECT_FALSE(Exists(pcm)) << pcm;
  for (const std::string& path : platform::ListFolder(Temp(), ".pek")) EXPECT_EQ(path, std::string(kOlderName) + ".pek");
  EXPECT_TRUE(Exists(OlderPcm()));
  EXPECT_FALSE(Exists(journal));
  EXPECT_EQ(Journals().size(), 1u);  // this run's own

  // A user can import it.
  seams.ui.ExpectFile(folder + "/QRVD_20240102030405_1.wav");
  ASSERT_EQ(app->ImportAudioToEditor(), status::kDone);
  std::shared_ptr<CAudioSegment> imported = app->GetEditorSegment();
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->length, 44100u);
  EXPECT_EQ(ReadBytes(imported->GetPcmFileName()), stereo);

  // Said once: the next start finds nothing more.
  Stop();
  StartApp();
  const auto recoveries = std::distance(std::filesystem::directory_iterator(audio / "qvk_recovered"),
                                        std::filesystem::directory_iterator());
  EXPECT_EQ(recoveries, 1);
  EXPECT_EQ(platform::ListFolder(folder).size(), 2u);
}

// An import's audio is a copy of the file imported: after a dead run it comes
// back only when that file is gone, and is said to be incomplete when the
// import had not finished. The program notes both as it imports.
TEST_F(TemporaryAudioTest, ADeadRunsImportsComeBackOnlyWhenTheirFilesAreGoneAndSayWhenIncomplete) {
  const std::vector<uint8_t> audioBytes = Ramp(44100 * 4, 3);
  const std::string kept = audio / "kept.wav";
  tessiro::test::WriteBytes(kept, {1, 2, 3});
  const std::string gone = audio / "gone.wav";  // never there: the user moved or deleted it
  struct Case {
    const char* name;
    std::string source;
    bool whole;
    bool recovered;
  } cases[] = {
      {"QRVD_20240102030405_11", kept, true, false},
      {"QRVD_20240102030405_12", kept, false, false},
      {"QRVD_20240102030405_13", gone, true, true},
      {"QRVD_20240102030405_14", gone, false, true},
      {"QRVD_20240102030405_15", "", false, true},  // a take: no import at all
  };
  {
    CAudioJournal dead;
    ASSERT_TRUE(dead.Begin(Temp()));
    for (const Case& c : cases) {
      const std::string pcm = Temp() + "/" + c.name + ".pcm";
      if (!c.source.empty()) dead.NoteImport(pcm, c.source);
      dead.Note(pcm, Temp() + "/" + c.name + ".pek", 2);
      tessiro::test::WriteBytes(pcm, audioBytes);
      tessiro::test::WriteBytes(Temp() + "/" + c.name + ".pek", {1, 2, 3, 4});
      if (c.whole) dead.NoteImportWhole(pcm);
    }
  }
  const std::string name = Journals().at(0);
  const std::string stamp = name.substr(std::string("qvk_run_").size(), 14);
  const std::string folder = audio / ("qvk_recovered/" + stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                                      stamp.substr(6, 2) + "_" + stamp.substr(8, 2) + "-" + stamp.substr(10, 2) +
                                      "-" + stamp.substr(12, 2));
  seams.ui.ExpectBox("Tessiro did not end properly the last time it ran. The audio it had recorded or made and not "
                     "saved is kept as 3 WAV files of up to 1.0 seconds each in:\n\n" +
                     folder +
                     "\n\nFile > Import Audio File to Track brings them into a project.\n\nIncomplete, because the "
                     "program ended while it imported them (their files are gone):\nQRVD_20240102030405_14-"
                     "incomplete.wav");
  StartApp();
  EXPECT_EQ(platform::ListFolder(folder),
            (std::vector<std::string>{"QRVD_20240102030405_13.wav", "QRVD_20240102030405_14-incomplete.wav",
                                      "QRVD_20240102030405_15.wav"}));
  for (const Case& c : cases) EXPECT_FALSE(Exists(Temp() + "/" + c.name + ".pcm")) << c.name;

  // This run notes its own import as it goes, and once it is whole.
  std::vector<int16_t> samples(100000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i);
  const std::string source = WriteBytes("song.wav", MakePcmWave({44100, 2, 16}, Pcm16Bytes(samples)));
  seams.ui.ExpectFile(source);
  ASSERT_EQ(app->ImportAudioToEditor(), status::kDone);
  const std::string pcm = app->GetEditorSegment()->GetPcmFileName();
  const std::vector<uint8_t> bytes = ReadBytes(Temp() + "/" + Journals().at(0));
  const std::string journal(bytes.begin(), bytes.end());
  EXPECT_NE(journal.find("import\t" + pcm + "\t" + source + "\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("whole\t" + pcm + "\n"), std::string::npos) << journal;
}

TEST_F(TemporaryAudioTest, AnotherRunningProgramsAudioIsNeitherRecoveredNorDeleted) {
  platform::CreateFolder(Temp());
  CAudioJournal live;
  ASSERT_TRUE(live.Begin(Temp()));
  const std::string pcm = Temp() + "/QRVD_20240102030405_7.pcm";
  live.Note(pcm, Temp() + "/QRVD_20240102030405_7.pek", 2);
  tessiro::test::WriteBytes(pcm, Ramp(4096, 3));

  StartApp();
  Stop();
  EXPECT_TRUE(Exists(pcm));
  EXPECT_TRUE(Exists(live.Path()));
  EXPECT_FALSE(platform::FolderExists(audio / "qvk_recovered"));
  live.End({});
  EXPECT_FALSE(Exists(pcm));
}

TEST_F(TemporaryAudioTest, LeftoversOfKilledSavesAndExportsGoWhenThatFileIsWrittenAgain) {
  StartApp();
  AddTempSnippet(0, 0, 44100, 2, 1);
  struct Leftover {
    const char* name;
    bool goes;
  };
  const std::vector<Leftover> leftovers = {
      {".song.qvk.Ab12Cd.tmp", true},    // a save of song.qvk killed a moment ago
      {"HelloZz0Yy1.tmp", true},         // a WAV export's
      {"HelloQq9Pp8.mp3", true},         // an MP3 export's
      {".other.qvk.Ab12Cd.tmp", false},  // another project's
      {".song.qvk.tmp", false},          // not a name of ours
  };
  for (const Leftover& l : leftovers) WriteBytes(l.name, {1, 2, 3});
  // A save of the same file under way elsewhere holds its temporary file.
  platform::CTemporaryFileGuard underWay(platform::MakeUniqueFile(audio.Path(), ".song.qvk.", ".tmp"));
  ASSERT_FALSE(underWay.Path().empty());

  ASSERT_EQ(app->SaveProject(audio / "song.qvk"), status::kDone);
  seams.ui.ExpectFile(audio / "song.wav");
  seams.ui.ExpectRequest<WaveQualityRequest>(WaveQualityRequest::Result{});
  ASSERT_EQ(app->ExportProjectAsAudioFile(), status::kDone);
  for (const Leftover& l : leftovers) EXPECT_EQ(Exists(audio / l.name), !l.goes) << l.name;
  EXPECT_TRUE(Exists(underWay.Path()));
}

TEST_F(TemporaryAudioTest, DeletedAudioFoldersAreMadeAgainByRecordingImportingAndSaving) {
  StartApp();
  auto remove = [this](const char* folder) {
    std::filesystem::remove_all(audio / folder);
    ASSERT_FALSE(platform::FolderExists(audio / folder));
  };
  remove("qvk_temp");
  remove("qvk_data");
  const std::string wave = audio / "in.wav";
  tessiro::test::WriteBytes(wave, MakePcmWave({44100, 2, 16}, Ramp(44100 * 4, 5)));
  app->project.SelectTrack(1);
  seams.ui.ExpectFile(wave);
  EXPECT_EQ(app->ImportAudioToTrack(), status::kDone);
  EXPECT_TRUE(OnlySnippetOf(1));

  remove("qvk_temp");
  app->project.ToggleArm(0);
  app->OnRecordProject();
  ASSERT_EQ(app->recording.load(), 1);
  Run(1000);
  app->OnRecordingWindowStop();
  std::shared_ptr<CAudioSnippet> take = OnlySnippetOf(0);
  ASSERT_TRUE(take);
  EXPECT_GT(take->length, 40000u);
  // The journal came back with the folder, and lists the take.
  ASSERT_EQ(Journals().size(), 1u);
  std::shared_ptr<CAudioSegment> segment;
  take->GetSegment(&segment);
  const std::vector<uint8_t> journal = ReadBytes(Temp() + "/" + Journals()[0]);
  EXPECT_NE(std::string(journal.begin(), journal.end()).find(segment->GetPcmFileName()), std::string::npos);

  remove("qvk_data");
  ASSERT_EQ(app->SaveProject(audio / "again.qvk"), status::kDone);
  const std::string data = audio / "qvk_data";
  EXPECT_EQ(segment->GetPcmFileName().rfind(data, 0), 0u);
  EXPECT_TRUE(Exists(segment->GetPcmFileName()));
  EXPECT_TRUE(Exists(segment->GetPeakFileName()));
}

}  // namespace
}  // namespace tessiro::test
