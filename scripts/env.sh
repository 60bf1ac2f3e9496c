# Sourced by the other scripts: the checkout root and the compiler cache set-up.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
# JOBS limits the parallel jobs of builds and test runs on a shared machine.
jobs=${JOBS:-$(nproc)}
