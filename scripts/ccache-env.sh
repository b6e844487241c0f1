# Sourced by the build scripts: lets ccache share its cache between clones and
# worktrees of the repository. `root` is the source root.
#   base_dir: absolute paths below the source root are hashed as relative ones;
#   hash_dir off: the build folder's own path (put into debug information by
#   -g) does not keep two clones apart;
#   sloppiness: precompiled headers and __DATE__/__TIME__ are cacheable.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
