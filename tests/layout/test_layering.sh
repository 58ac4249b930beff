#!/bin/sh
# The layering the build cannot see: native cores never include Lua. Only bindings (files named
# *_lua.cpp or *_lua.h), the engine's Lua layer (engine/lua/) and the runtime's Lua host
# (Classes/luahost/GLuaExt.cpp, Classes/luahost/LuaBinding.*) may include Lua's or tolua++'s
# headers or the engine's Lua layer. (Which library may include which other library's headers is
# checked by the build itself, see cmake/VeldLibrary.cmake; that no folder includes one of a
# higher floor, by test_floors.py.)
# usage: test_layering.sh SOURCE_DIR
cd "$1" || exit 1
offenders=$(grep -rlE '#include (<|")(lua\.h|lauxlib\.h|lualib\.h|lua\.hpp|tolua\+\+\.h|engine/lua/)' \
        Classes engine platform --include='*.cpp' --include='*.h' |
    grep -v '_lua\.\(cpp\|h\)$' | grep -v '^engine/lua/' |
    grep -v '^Classes/luahost/GLuaExt\.cpp$' | grep -v '^Classes/luahost/LuaBinding\.\(h\|cpp\)$')
if [ -n "$offenders" ]; then
    echo "FAIL: these native cores include Lua (move the code that pushes and calls into the binding beside them):"
    echo "$offenders" | sed 's/^/    /'
    exit 1
fi
echo "layering: no native core includes Lua"
