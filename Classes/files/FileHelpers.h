// Writable-first paths, packs and whole-file helpers. A file in the engine's writable directory
// takes precedence over the packaged file of the same relative name; packs are directories in
// the writable directory. Relative names are appended to the writable path directly; the functions
// that write or delete there refuse an empty name and one with a ".." component (with one log
// line), so that nothing outside the writable directory is reached. Results are status numbers: 0
// for success, negative for failures. Nothing here ciphers. Only regular files are read or
// written: a directory, FIFO or device is refused without waiting on it.
#pragma once

#include <string>

namespace VELD {

class xbuf;

// "" on this platform: a name looked up under the current path is the name as given.
std::string getCurrentPath();
// The engine's writable path, ending with "/".
std::string getWritePath();
// The writable copy of name when it exists, else name; "" for null.
std::string getRealPath(const char* name);
// 0 when the writable copy exists or the engine's file utilities can read name; else -1.
int isFileExist(const char* name);
// Whether path, as given, exists.
bool _abfileExist(const char* path);
// -2 when isFileExist(path) is not 0; else remove(path) with path as given: 0 or -1. The empty
// path is refused (-1).
int removeFile(const char* path);
// mkdir of the writable path + name: 0, or -1 (also when it exists or the name is refused).
// Parents are not made.
int createPack(const char* name);
// 0 when the writable path + name exists (of any kind), else -1.
int isPackExist(const char* name);
// -1 when the writable path + name does not exist or the name is refused; otherwise deletes it
// recursively and returns 0, whatever the deletion achieved.
int removePack(const char* name);
// Deletes path as given: a regular file is removed (0 or -1); a directory is emptied the same way
// and removed (0); anything else, a symbolic link above all, is never followed or removed (0). A
// directory that still holds something it left, a link among them, stays.
int _andriod_DelPack(const char* path);

// Writes the buffer's held bytes (the buffer is not changed) to the writable path + name.
// mode 1: create or replace; 2: create or append; 0: only when the file does not exist yet
// (-2 otherwise); any other mode -1. Modes 0 and 1 write a new file beside it and rename it into
// place, so readers never see part of a file. -1 for null arguments or a refused name, -3 when the
// file cannot be made or the write fails (the old file then stays as it was; an append is cut back
// to its old length).
int save_file(const char* name, xbuf* buf, int mode);
// Writes into the pack dir (made when missing, one level only) with mode 1; -1 for null
// arguments or a refused dir or name, createPack's status when the pack cannot be made, else
// save_file's.
int save_file(const char* dir, const char* name, xbuf* buf);
// Appends the whole file to buf, the writable copy first, else name as given on the file system
// (packaged assets are not searched): 0; -1 for null arguments, -2 when neither exists, -3 when
// it cannot be opened or read.
int read_file(const char* name, xbuf* buf);

// The 32-character MD5 of the writable copy or else of name through the engine's file utilities;
// err 0, or -1 (and "") when path is null or nothing can be read.
std::string getFileMd5(const char* path, int& err);
// The same, shortened to its middle 8 or 16 characters when length is exactly 8 or 16.
std::string getFileMd5(const char* path, int length, int& err);

// Tries the suffixes .png, .jpg, .pvr.ccz, .plist, .lua in that order: the first whose last
// occurrence lies inside the file name, not at its start, is replaced with newSuffix. The path
// comes back unchanged when none does; "" for null arguments.
std::string _fliterPath(const char* path, const char* newSuffix);
// The part of path after its last "/" (all of it without one); "" for null.
std::string _suffixPath(const char* path);

} // namespace VELD
