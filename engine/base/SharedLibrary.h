// A system library opened at run time, for the libraries the engine loads on first use instead of
// linking them (libcurl, Xlib), and its entry points taken one by one.
#pragma once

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

} // namespace engine
