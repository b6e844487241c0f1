# Sourced by the build scripts. `root` is the source root.
#
# A new build folder is generated for Ninja, which keeps every core busy where
# make waits target by target (a sanitizer build of the tree on 8 cores: 606 s
# against 677 s). A folder made earlier keeps the generator it was made with.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"

# ccache shares its cache between clones and worktrees of the repository:
#   base_dir: absolute paths below the source root are hashed as relative ones;
#   hash_dir off: the build folder's own path (put into debug information by
#   -g) does not keep two clones apart;
#   sloppiness: precompiled headers and __DATE__/__TIME__ are cacheable.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
