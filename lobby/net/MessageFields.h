#pragma once
#include "core/MyStrings.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Small routines around lobby and game messages: taking bytes and fields off the front of a
// received message, trimmed lists, the names of message codes, the time-zone bias, and the
// writer of the time-stamped logs in the "Logs" folder beside the program.

// --- Fields ---

// The first byte of message (0 when it is empty); message loses it.
inline std::uint8_t TakeByte(std::string& message) { return NextChar(message); }
// field := the text before the first byte 1 of message; message loses that text and the
// byte 1. Without a byte 1 the field is the whole message and the message becomes empty.
inline void TakeField(std::string& message, std::string& field) { field = NextField(message); }

// Adds the pieces of text between occurrences of separator to list, each with the bytes up to
// and including the space removed at both ends. A trailing separator adds no empty last item;
// an empty text adds nothing. clearFirst empties the list before.
void SplitToList(std::string_view text, std::vector<std::string>& list, char separator, bool clearFirst);

// The name of a lobby message code as the message log writes it; a code the log has no name
// for gives its decimal text.
std::string MessageCodeName(std::uint8_t code);

// --- Time ---

// Minutes to add to local time to get UTC, from the zone's real offset at that moment (so
// daylight saving and zones without it both come out right). East of Greenwich it is negative.
std::int32_t TimeZoneBias();
std::int32_t TimeZoneBias(std::time_t at);

// --- Logs ---

// The name of the log folder beside the program.
inline constexpr std::string_view kLogFolderName = "Logs";
// The lobby's message log inside it.
inline constexpr std::string_view kMessageLogName = "Messages.txt";

// ExeFolder() + "Logs".
std::string LogFolder();
// The path of a log file in the log folder; an existing file whose name differs only in
// letter case is used as it is. Empty when fileName is no plain file name ("", ".", "..", or
// holding a separator or a zero byte): names built from server or user text must never lead
// out of the folder.
std::string LogFilePath(std::string_view fileName);

// Appends one stamped line to the log file fileName (LogFilePath), creating the folder when it
// is missing. With maxSize above 0, a file already larger than maxSize is first renamed to its
// name + "_" + the local time as "yyyymmdd_hhnnss" + its extension, so the line starts a new
// file. Never raises: a line that cannot be written (locked file, full disk, a name refused by
// LogFilePath) is lost and nothing else happens.
void WriteLog(std::string_view fileName, std::string_view text, std::int64_t maxSize);
// Appends LogTimeStamp(), two blanks, text and CR LF to the file at path.
void AppendStampedLine(const std::string& path, std::string_view text);
// Appends line and CR LF to the file at path, creating it when missing. Both do nothing for an
// empty path and never raise.
void AppendLine(const std::string& path, std::string_view line);

// The local date and time now as "dd.mm.yyyy hh:nn:ss.zzz".
std::string LogTimeStamp();

// The file's size in bytes, or -1 when it cannot be looked at.
std::int64_t GetFileSize64(const std::string& path);
