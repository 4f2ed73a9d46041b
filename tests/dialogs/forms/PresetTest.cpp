// Presets: the built-ins, the user's ".prt" files byte for byte, and files that
// are cut, damaged or too long.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "ByteFields.h"
#include "EffectPanels.h"
#include "OperationDialogs.h"
#include "ReportRecorder.h"
#include "TempFolder.h"

using namespace forms;
using tessiro::test::CTempFolder;

namespace {

// Reads the whole file as bytes. A path that cannot be opened gives an empty vector, because the
// stream yields nothing.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream truncates any existing file, and its failures go unchecked.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A sound record of `key` named name, the rest zero.
std::vector<uint8_t> Record(const std::string& key, const std::string& name) {
  // The record size comes from PresetRecordBytes. The name starts at byte 0 and is ended by the
  // zeros after it, so it must be shorter than the record.
  std::vector<uint8_t> bytes(PresetRecordBytes(key), 0);
  std::copy(name.begin(), name.end(), bytes.begin());
  // For pitch records, the first byte of the fields at 148 and 152 is 1 instead of 0; these are
  // the fields that hold 2 after "Low to High" is saved.
  if (key == "pitch_shift") bytes[148] = bytes[152] = 1;
  return bytes;
}

template <class Form>
struct Opened {
  Form form;
  std::vector<std::string> told;
  explicit Opened(const std::string& folder) {
    // The folder and the inform callback are set before InitDialog, because the tests read the
    // loaded names and messages right after construction.
    form.SetPresetFolder(folder);
    form.SetInform([this](const std::string& text) { told.push_back(text); });
    form.InitDialog();
  }
};

}  // namespace

TEST(Presets, RecordSizesAndBuiltInsOfEveryKind) {
  struct Case {
    const char* key;
    size_t bytes;
    std::vector<std::string> builtIns;
  };
  CTempFolder folder;
  Opened<CEchoDialog> echo(folder.Path());
  Opened<CReverbDialog> reverb(folder.Path());
  Opened<CChorusDialog> chorus(folder.Path());
  Opened<CFlangeDialog> flange(folder.Path());
  Opened<CEqualizerDialog> eq(folder.Path());
  Opened<CFadeDialog> fade(folder.Path());
  Opened<CPitchShiftDialog> pitch(folder.Path());
  Opened<CStretchCompressDialog> stretch(folder.Path());
  // The forms are listed in a different order from their declarations. Each one must report its
  // own key, record size and built-ins, and BuiltInCount must equal the number of built-ins.
  const std::vector<std::pair<const CFXDialog*, Case>> cases = {
      {&reverb.form, {"reverb", 188, {"Typical Reverb", "Large Cathedral", "Small Room", "The Abyss", "Robotic Effect"}}},
      {&fade.form, {"fade", 168, {"Fade Out - Logarithmic", "Fade Out - Linear", "Fade In - Logarithmic",
                                  "Fade In - Linear", "Pan Left to Right", "Pan Right to Left"}}},
      {&pitch.form, {"pitch_shift", 156, {"Decrease by One Tone", "Increase by One Tone", "Low to High", "High to Low"}}},
      {&stretch.form, {"stretch_compress", 140, {"Speed Up 25%", "Slow Down 25%", "Fast to Slow", "Slow to Fast"}}},
      {&echo.form, {"echo", 180, {"Typical Echo", "Canyon Echo", "Small Room", "Auditorium", "Crystalized"}}},
      {&flange.form, {"flange", 196, {"Typical Flange", "Drum Beat Flange", "Warped Effect", "Expansive Effect",
                                      "Fake Tremolo"}}},
      {&chorus.form, {"chorus", 196, {"Typical Chorus", "Doubler Effect", "Expansive Chours", "Up and Down",
                                      "Distant Chorus"}}},
      {&eq.form, {"equalizer", 296, {"Flat - No Change", "Bass Boost", "Bass Cut", "Low Pass Filter",
                                     "High Pass Filter", "Telephone Effect"}}},
  };
  for (const auto& [form, c] : cases) {
    EXPECT_EQ(form->PresetKey(), c.key);
    EXPECT_EQ(PresetRecordBytes(c.key), c.bytes) << c.key;
    EXPECT_EQ(form->PresetNames(), c.builtIns) << c.key;
    EXPECT_EQ(form->BuiltInCount(), static_cast<int>(c.builtIns.size()));
  }
  // levels has no preset record at all.
  EXPECT_EQ(PresetRecordBytes("levels"), 0u);
}

TEST(Presets, AddedEchoPresetIsWrittenFieldByFieldAndComesBack) {
  CTempFolder folder;
  {
    Opened<CEchoDialog> echo(folder.Path());
    // The value 50 typed under units 1 is stored as 50.0. The reopened dialog shows it as -6.02,
    // which is 20 * log10(0.5), so the record keeps percent whatever unit is shown.
    echo.form.Select(id::kUnits, 1);
    echo.form.Commit(1163, "50");
    echo.form.Select(id::kUnits, 0);
    echo.form.Commit(1178, "-4");
    echo.form.Commit(1182, "275.5");
    echo.form.Commit(1199, "33");
    echo.form.OnAddPreset("My Echo");
    // A successful add says nothing and clears the name field.
    EXPECT_TRUE(echo.told.empty());
    EXPECT_EQ(echo.form.Text(id::kPresetName), "");
  }
  // The file is read after the dialog is gone, so the values come from the file alone; 180 bytes
  // is exactly one echo record.
  const std::vector<uint8_t> bytes = ReadAll(folder / "echo.prt");
  ASSERT_EQ(bytes.size(), 180u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "My Echo");
  // The name field is 128 bytes: "My Echo" is 7 bytes, and everything after it up to 128 is zero.
  EXPECT_TRUE(std::all_of(bytes.begin() + 7, bytes.begin() + 128, [](uint8_t b) { return b == 0; }));
  // From here on, each committed value appears in two adjacent fields, and the i32 fields at 128,
  // 140 and 144 read 1.
  EXPECT_EQ(bytes::GetI32(&bytes[128]), 1);
  EXPECT_NEAR(bytes::GetF32(&bytes[132]), 50.0f, 1e-3f);
  EXPECT_NEAR(bytes::GetF32(&bytes[136]), 50.0f, 1e-3f);
  EXPECT_EQ(bytes::GetI32(&bytes[140]), 1);
  EXPECT_EQ(bytes::GetI32(&bytes[144]), 1);
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[148]), -4.0f);
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[152]), -4.0f);
  EXPECT_EQ(bytes::GetI32(&bytes[156]), 0);
  EXPECT_EQ(bytes::GetI32(&bytes[160]), 0);
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[164]), 275.5f) << "delays are kept too";
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[168]), 275.5f);
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[172]), 33.0f);
  EXPECT_FLOAT_EQ(bytes::GetF32(&bytes[176]), 33.0f);

  // The reopened dialog lists its five built-ins, then "My Echo" at index 5.
  Opened<CEchoDialog> again(folder.Path());
  ASSERT_EQ(again.form.PresetNames().size(), 6u);
  EXPECT_EQ(again.form.PresetNames().back(), "My Echo");
  // A built-in is applied first, so the values checked after index 5 can only come from the file.
  again.form.OnApplyPreset(0);
  EXPECT_EQ(again.form.Text(1182), "300.00");
  again.form.OnApplyPreset(5);
  EXPECT_EQ(again.form.Text(1163), "-6.02");
  // The value typed into 1178 is shown in 1179, as 1182's value is shown in 1183 and 1199's in
  // 1198.
  EXPECT_EQ(again.form.Text(1179), "-4.00");
  EXPECT_EQ(again.form.Text(1183), "275.50");
  EXPECT_EQ(again.form.Text(1198), "33.00");
}

TEST(Presets, PitchAndEqualizerTailsRoundTrip) {
  CTempFolder folder;
  {
    Opened<CPitchShiftDialog> pitch(folder.Path());
    pitch.form.OnApplyPreset(2);  // "Low to High": ratios 0.75 and 1.25
    // Two different ratios leave the "same" box unchecked.
    EXPECT_FALSE(pitch.form.Checked(id::kSame));
    pitch.form.OnAddPreset("Mine");
    Opened<CEqualizerDialog> eq(folder.Path());
    eq.form.OnApplyPreset(1);  // "Bass Boost"
    // With the lock off, the band edit below changes only one side.
    eq.form.Check(id::kLock, false);
    eq.form.Select(id::kUnits, 1);
    eq.form.Commit(CEqualizerDialog::kRightEdits[9], "50");
    eq.form.OnAddPreset("Tilt");
  }
  // The saved pitch record has kind 2 at both 148 and 152, the ratios at 136 and 144, and 0 at
  // 128.
  const std::vector<uint8_t> p = ReadAll(folder / "pitch_shift.prt");
  ASSERT_EQ(p.size(), 156u);
  EXPECT_EQ(bytes::GetI32(&p[128]), 0);
  EXPECT_FLOAT_EQ(bytes::GetF32(&p[136]), 0.75f);
  EXPECT_FLOAT_EQ(bytes::GetF32(&p[144]), 1.25f);
  EXPECT_EQ(bytes::GetI32(&p[148]), 2);
  EXPECT_EQ(bytes::GetI32(&p[152]), 2);
  const std::vector<uint8_t> e = ReadAll(folder / "equalizer.prt");
  ASSERT_EQ(e.size(), 296u);
  // Band values sit in arrays of ten 4-byte fields starting at 136, 176, 216 and 256. Bass Boost's
  // band 1 (+4) holds 7.5 in both the 136 and 176 arrays, while the edit of band 9 (+36) writes 50
  // only in the 176 array and sets 1 in the 256 array.
  EXPECT_FLOAT_EQ(bytes::GetF32(&e[136 + 4]), 7.5f);
  EXPECT_FLOAT_EQ(bytes::GetF32(&e[176 + 4]), 7.5f);
  EXPECT_NEAR(bytes::GetF32(&e[176 + 36]), 50.0f, 1e-3f);
  EXPECT_EQ(bytes::GetI32(&e[256 + 36]), 1);
  EXPECT_EQ(bytes::GetI32(&e[216 + 36]), 0) << "the left band was not touched";

  Opened<CPitchShiftDialog> pitch(folder.Path());
  // Index 4 is the first user preset, after the four built-ins.
  pitch.form.OnApplyPreset(4);
  OperationDialogValues v;
  pitch.form.GetParameters(&v);
  // GetParameters gives the reciprocal of each saved ratio.
  EXPECT_NEAR(v.initialValue, 1 / 0.75f, 1e-6f);
  EXPECT_NEAR(v.finalValue, 1 / 1.25f, 1e-6f);
}

TEST(Presets, AddAndRemoveRefuseWhatTheyMust) {
  CTempFolder folder;
  Opened<CFadeDialog> fade(folder.Path());
  // The empty-name and built-in refusals each produce one message, in order, with their texts
  // exactly as written.
  fade.form.OnAddPreset("");
  fade.form.OnRemovePreset(0);
  EXPECT_EQ(fade.told, (std::vector<std::string>{"You must enter a preset name.",
                                                 "Sorry, this is a default preset.  Cannot delete."}));
  // Six built-ins plus 58 added presets make 64, the limit. Each add rewrites the file with every
  // user record, which comes to 58 * 168 bytes.
  for (int i = 0; i < 58; ++i) fade.form.OnAddPreset(std::string("P").append(std::to_string(i)));
  EXPECT_EQ(fade.form.PresetNames().size(), 64u);
  fade.told.clear();
  // A 65th preset is refused, and the file keeps its 58 records.
  fade.form.OnAddPreset("one too many");
  EXPECT_EQ(fade.told, std::vector<std::string>{"Sorry, you've enetered the maximum number of presets."});
  EXPECT_EQ(ReadAll(folder / "fade.prt").size(), 58u * 168);

  // Removing a preset rewrites the file without that record, and the later records move up, so
  // "P1" becomes the first record.
  fade.form.OnRemovePreset(6);  // the first user preset
  ASSERT_EQ(fade.form.PresetNames().size(), 63u);
  EXPECT_EQ(fade.form.PresetNames()[6], "P1");
  const std::vector<uint8_t> file = ReadAll(folder / "fade.prt");
  ASSERT_EQ(file.size(), 57u * 168);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[0])), "P1");
  fade.form.OnRemovePreset(-1);
  EXPECT_EQ(ReadAll(folder / "fade.prt").size(), 57u * 168) << "no selection removes nothing";
}

// A name longer than its field keeps whole characters only, and what is kept
// is what the next opening lists.
TEST(Presets, ALongNameIsCutBetweenCharacters) {
  struct Case {
    std::string typed;
    std::string kept;
  };
  // A three-byte UTF-8 sequence, so 42 of them fill 126 of the 127 name bytes.
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  std::string euros;
  for (int i = 0; i < 42; ++i) euros += euro;  // 126 bytes
  // Up to 127 bytes fit before the terminator, and a cut drops whole UTF-8 sequences. "ab" plus 42
  // euros is 128 bytes, so the last euro goes, leaving 125 bytes. A 2-byte character after 126
  // bytes would end at 128 and is dropped, but after 125 bytes it fits. The same holds for a
  // 4-byte character after 124 and 123 bytes.
  const Case cases[] = {
      {std::string(300, 'n'), std::string(127, 'n')},
      {std::string(127, 'n'), std::string(127, 'n')},
      {euros + euro, euros},                              // the 43rd would end at 129
      {"a" + euros + euro, "a" + euros},                  // 127 bytes fit
      {"ab" + euros, "ab" + euros.substr(0, 123)},        // one byte over: the last one goes
      {std::string(126, 'n') + "\xC3\xA9", std::string(126, 'n')},
      {std::string(125, 'n') + "\xC3\xA9", std::string(125, 'n') + "\xC3\xA9"},
      {std::string(124, 'n') + "\xF0\x9F\x8E\xB5", std::string(124, 'n')},
      {std::string(123, 'n') + "\xF0\x9F\x8E\xB5", std::string(123, 'n') + "\xF0\x9F\x8E\xB5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.size());
    // A fresh folder for each case, so back() is always the preset of that case.
    CTempFolder folder;
    {
      Opened<CFadeDialog> fade(folder.Path());
      fade.form.OnAddPreset(c.typed);
      EXPECT_EQ(fade.form.PresetNames().back(), c.kept);
    }
    // Reopening lists the stored name with no message, so the cut name is read back as a whole
    // record.
    Opened<CFadeDialog> again(folder.Path());
    EXPECT_EQ(again.form.PresetNames().back(), c.kept);
    EXPECT_TRUE(again.told.empty());
  }
}

TEST(Presets, DamagedFilesLoadTheirSoundRecordsAndStayUntilTheUserSaves) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t loaded;  // user presets
    bool told;
  };
  // Two stretch records, "A" and "B", of 140 bytes each.
  std::vector<uint8_t> two = Record("stretch_compress", "A");
  const std::vector<uint8_t> b = Record("stretch_compress", "B");
  two.insert(two.end(), b.begin(), b.end());
  std::vector<uint8_t> cut = two;
  // The file is cut 100 bytes into the second record.
  cut.resize(140 + 100);
  std::vector<uint8_t> nan = two;
  // Puts a NaN into the float at 132 of the second record.
  bytes::PutF32(&nan[140 + 132], std::nanf(""));
  std::vector<uint8_t> badFlag = two;
  // Sets 7 in the first record's field at 128, so only "B" loads.
  bytes::PutI32(&badFlag[128], 7);
  std::vector<uint8_t> noNul = two;
  // The name fills all 128 bytes with no terminator; the record still loads, with its name cut to
  // 127 bytes.
  std::fill(noNul.begin(), noNul.begin() + 128, 'x');
  std::vector<uint8_t> many;
  // 70 records: 60 of them load, filling the 64 names with the four built-ins, and one message is
  // given.
  for (int i = 0; i < 70; ++i) {
    const std::vector<uint8_t> r = Record("stretch_compress", std::string("R").append(std::to_string(i)));
    many.insert(many.end(), r.begin(), r.end());
  }
  const std::vector<Case> cases = {
      {"whole", two, 2, false},          {"cut", cut, 1, true},        {"not a number", nan, 1, true},
      {"flag out of range", badFlag, 1, true}, {"name without end", noNul, 2, false},
      {"too many", many, 60, true},      {"empty", {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempFolder folder;
    WriteAll(folder / "stretch_compress.prt", c.bytes);
    Opened<CStretchCompressDialog> stretch(folder.Path());
    // Every case starts from the four built-ins.
    EXPECT_EQ(stretch.form.PresetNames().size(), 4 + c.loaded);
    ASSERT_EQ(stretch.told.size(), c.told ? 1u : 0u);
    if (c.told) {
      // The message names the file's path.
      EXPECT_NE(stretch.told[0].find(folder / "stretch_compress.prt"), std::string::npos);
    }
    if (std::string(c.name) == "name without end") {
      EXPECT_EQ(stretch.form.PresetNames()[4], std::string(127, 'x'));
    }
    // The last preset is applied before the bytes are compared, so even applying a preset from a
    // damaged file leaves the file as it was.
    stretch.form.OnApplyPreset(static_cast<int>(stretch.form.PresetNames().size()) - 1);
    EXPECT_EQ(ReadAll(folder / "stretch_compress.prt"), c.bytes) << "opening and applying never rewrite";
  }
}

// Whatever stands under a preset file's name, the dialog opens with its
// built-ins and the records it could read, and says once that the rest were not.
TEST(Presets, NamesThatHoldNoReadablePresetFileAreRefusedWithOneMessage) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    size_t loaded;
  };
  const std::vector<uint8_t> a = Record("echo", "A");
  const Case cases[] = {
      {"a folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }, 0},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, 0},
      {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, 0},
      {"a file without read permission",
       [&a](const std::string& path) {
         // The file is written first and then made write-only with mode 0200.
         WriteAll(path, a);
         ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
       },
       0},
      {"50 MB", [&a](const std::string& path) {
         // 50 MiB of 0xFF with one valid record at the front: that record loads and the rest is
         // refused.
         std::vector<uint8_t> bytes(50u << 20, 0xFF);
         std::copy(a.begin(), a.end(), bytes.begin());
         WriteAll(path, bytes);
       }, 1},
      {"a record and a half", [&a](const std::string& path) {
         std::vector<uint8_t> bytes = a;
         // One whole record followed by the first 90 bytes of another.
         bytes.insert(bytes.end(), a.begin(), a.begin() + 90);
         WriteAll(path, bytes);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTempFolder folder;
    const std::string path = folder / "echo.prt";
    c.make(path);
    // Root reads the file despite mode 0200, so that case is skipped when running as root; make
    // has already run.
    if (::geteuid() == 0 && std::string(c.name) == "a file without read permission") continue;
    Opened<CEchoDialog> echo(folder.Path());
    // Each case starts from the five echo built-ins.
    EXPECT_EQ(echo.form.PresetNames().size(), 5 + c.loaded);
    if (c.loaded) {
      EXPECT_EQ(echo.form.PresetNames()[5], "A");
    }
    // Exactly one message is given, whatever kept the file from being read.
    ASSERT_EQ(echo.told.size(), 1u);
    EXPECT_EQ(echo.told[0], "Some presets in " + path +
                                " could not be read; they are left out, and the file is kept as it is until you add "
                                "or remove a preset.");
  }
}

TEST(Presets, PitchesFromADamagedFileStayPitchesTheShifterCanTake) {
  struct Case {
    int32_t kind;
    float value;
    float factor;  // what GetParameters gives
  };
  // The kind at 148 picks the field read: 2 reads 136 and 1 reads 132. The factor stays within
  // 0.25..4: -1 and 0 give 4, 100 and 1000 give 0.25, NaN gives 1, and 1.5 gives 1/1.5.
  const Case cases[] = {{2, -1.0f, 4.0f}, {2, 0.0f, 4.0f}, {2, 100.0f, 0.25f}, {1, 1000.0f, 0.25f},
                        {1, std::nanf(""), 1.0f}, {2, 1.5f, 1 / 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CTempFolder folder;
    std::vector<uint8_t> record = Record("pitch_shift", "Odd");
    bytes::PutF32(&record[c.kind == 2 ? 136 : 132], c.value);
    bytes::PutI32(&record[148], c.kind);
    WriteAll(folder / "pitch_shift.prt", record);
    Opened<CPitchShiftDialog> pitch(folder.Path());
    // The odd value does not stop the record from loading as the fifth name.
    ASSERT_EQ(pitch.form.PresetNames().size(), 5u);
    pitch.form.OnApplyPreset(4);
    OperationDialogValues v;
    pitch.form.GetParameters(&v);
    EXPECT_NEAR(v.initialValue, c.factor, c.factor * 1e-5f);
    // finalValue is 1 in every case.
    EXPECT_FLOAT_EQ(v.finalValue, 1.0f);
  }
}

TEST(Presets, AFileThatCannotBeWrittenIsSaidAndTheOldOneKept) {
  CTempFolder folder;
  // The folder does not exist, so the add cannot open its file.
  Opened<CFadeDialog> fade(folder / "missing");
  fade.form.OnAddPreset("Mine");
  ASSERT_EQ(fade.told.size(), 1u);
  // The message names the full path and ends with a newline.
  EXPECT_EQ(fade.told[0], "Failed to open Preset File for write: " + folder / "missing/fade.prt" + "\n");

  // A disk that fills while the records are written (here a file-size limit):
  // the write is reported, and the file keeps the presets it had.
  Opened<CFadeDialog> kept(folder.Path());
  kept.form.OnAddPreset("First");
  const std::string path = folder / "fade.prt";
  const std::vector<uint8_t> before = ReadAll(path);
  // "First" is written as a single fade record.
  ASSERT_EQ(before.size(), PresetRecordBytes("fade"));
  // Reports are cleared so that only this write's reports are counted.
  tessiro::test::Reports().Clear();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // A limit of 1.5 records: the file with two records cannot be written in full.
  const rlimit small{before.size() + before.size() / 2, limit.rlim_max};
  // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  kept.form.OnAddPreset("Second");
  // The limit and the handler are restored right after the add, before any ASSERT could return and
  // leave them in place.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::signal(SIGXFSZ, oldHandler);
  const auto reports = tessiro::test::Reports().Take();
  ASSERT_EQ(reports.size(), 1u);
  // The write failure goes to the report recorder, not to the inform callback.
  EXPECT_EQ(reports[0].report.title, "FXDialog");
  EXPECT_EQ(reports[0].report.message, "Failed to write preset data.");
  EXPECT_TRUE(kept.told.empty()) << kept.told.front();
  EXPECT_EQ(ReadAll(path), before);
  size_t files = 0;
  // Counts every entry in the folder, including temporaries, so that fade.prt must stand alone.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1u) << "fade.prt alone: no half-written file is left";
}
