# Sourced by the other scripts: the checkout root and the compiler cache set-up.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# The batches take a precompiled header (cmake/yat.cmake): the cache may keep
# their objects only when it hashes the header's inputs rather than its dates.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# JOBS limits the parallel jobs of builds and test runs on a shared machine.
jobs=${JOBS:-$(nproc)}
