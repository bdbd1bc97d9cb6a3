# Sourced by the scripts that copy the source tree somewhere else (into a
# chroot, into a source package): copy_tree DEST copies the project's own
# files into DEST. In a git checkout those are the files git tracks, so
# that no build tree or stray file comes along; in a tree without git
# metadata (a release tarball, an unpacked source package) they are all
# files but build/.

copy_tree() {
  local dest=$1
  mkdir -p "$dest"
  if [ -e .git ]; then
    need_packages git
    git ls-files -z | xargs -0 cp --parents -t "$dest"
  else
    tar -c --exclude=./build --exclude=./.git . | tar -x -C "$dest"
  fi
}
