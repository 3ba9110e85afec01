# Shared environment of the build, test and run scripts. Source it.
VELTRIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export VELTRIN_ROOT
export WINEPREFIX=${VELTRIN_WINEPREFIX:-$VELTRIN_ROOT/build/wine}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# Chinese renders, and Wine keeps non-ASCII arguments, only in a zh_CN locale.
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
