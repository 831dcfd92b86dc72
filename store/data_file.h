// The data file Zelbrim.dat: the saved list and the stack between runs.
#pragma once

#include <windows.h>

#include "stack/stack_store.h"
#include "store/settings.h"

#define PROGRAM_NAME "Zelbrim"

constexpr int DATA_HEADER_SIZE = 6;
constexpr int RECORD_HEADER_SIZE = 8;
constexpr int DATA_PATH_SIZE = 80; // a 59-character directory and "Zelbrim.dat"
// The name of the replacement made beside the data file: as long as a DOS path may be, so
// that beside any data directory (59 characters, one more once "C:DIR\" is made absolute)
// its own name fits.
constexpr int REPLACEMENT_PATH_SIZE = OFS_MAXPATHNAME;
static_assert(PATH_FIELD + sizeof("~" PROGRAM_NAME "-00000000.TMP") <= REPLACEMENT_PATH_SIZE);
// The saved list holds at most this many items: the most its index takes at a load.
constexpr uint16_t MAX_SAVED_ITEMS = 100;

extern const BYTE DataFileMagic[4];
extern const BYTE SavedRecordTag[4];
extern const BYTE StackRecordTag[4];

// The file the saved index was loaded from (its offsets belong to it); empty when the
// index describes no file.
extern char IndexSourcePath[DATA_PATH_SIZE];
// The loaded file was damaged or not a data file: it is kept aside as Zelbrim.bad before
// a save replaces it.
extern BOOL DataFileDamaged;

void LoadDataFile();
BOOL ReadRecord(HFILE file, BYTE* buffer, SavedEntry* saved, StackEntry* slot);
// FALSE when the file could not be written (reported): the stack's texts are then still
// in the table. TRUE with the data file off, where nothing is to be written.
BOOL SaveDataFile();
HGLOBAL ReadSavedTexts();
void FreeSavedTexts(HGLOBAL table);

// Whether a file can be made in the data directory (a save's new file is made and
// removed); FALSE with the reason left for GetFileErrorText.
BOOL DataDirWritable();

// The user's state directory of the program, where a stack that could not be saved is kept.
#define RESCUE_DIRECTORY "zelbrim"
// The stack (and the saved list, when its file can still be read) in the data file's
// format, in a new file under the first free name of Zelbrim.dat, Zelbrim1.dat ... in the
// state directory; its DOS path goes to `written` (DATA_PATH_SIZE bytes). FALSE when the
// stack is empty (no file is made), or, reported, when it could not be written.
BOOL WriteRescueFile(LPSTR written);

// "%s%s.dat" from DataDir.
void DataFilePath(LPSTR out);

// ---- The record layout, without platform calls -----------------------------------------
enum RecordKind { RECORD_SAVED, RECORD_STACK, RECORD_UNKNOWN };
void PutDataHeader(BYTE* out, uint16_t maxItemBytes);
bool IsDataHeader(const BYTE* header);
uint16_t DataHeaderMax(const BYTE* header);
void PutRecordHeader(BYTE* out, RecordKind kind, uint16_t length);
RecordKind RecordTag(const BYTE* header);
uint16_t RecordLength(const BYTE* header);

// ---- Shared with the saved list -------------------------------------------------------
// A new file, marked as the program's, beside the file that it is to replace (`target`,
// a full DOS path in the data directory); `name` holds REPLACEMENT_PATH_SIZE bytes. False
// when none could be made. Leftovers of interrupted saves are removed at start.
bool MakeTempBeside(LPCSTR target, LPSTR name);
void RemoveSaveLeftovers();
// Every byte or a failure.
bool WriteAll(HFILE file, const void* data, UINT count);
