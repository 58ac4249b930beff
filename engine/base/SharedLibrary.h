// A system library opened at run time, for the libraries the engine loads on first use instead of
// linking them (libcurl, Xlib), and its entry points taken one by one.
#pragma once

#include <mutex>
#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens the library of the given file name; false, with the loader's reason in *why, when it
    // cannot. An opened library stays loaded unless close() is called.
    bool open(const char* fileName, std::string* why);
    // Takes the named entry point into `into`; false, with "no <name> in <file name>" in *why, when
    // the library lacks it.
    template <class Function> bool bind(const char* name, Function*& into, std::string* why) {
        into = reinterpret_cast<Function*>(symbol(name));
        if (!into)
            *why = std::string("no ") + name + " in " + m_fileName;
        return into != nullptr;
    }
    void close();

private:
    void* symbol(const char* name) const;

    void* m_handle = nullptr;
    std::string m_fileName;
};

// The table of entry points that Load fills, loaded on the first call only (from any thread) and
// kept for the life of the process; null, with Load's reason in *why, when it failed.
template <class Table, bool (*Load)(Table*, std::string*)> const Table* loadOnce(std::string* why) {
    static Table table;
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] { loaded = Load(&table, &failure); });
    if (!loaded)
        *why = failure;
    return loaded ? &table : nullptr;
}

} // namespace engine
