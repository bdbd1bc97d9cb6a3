# Sourced by the scripts that build the Debian packages with sbuild: the
# source package made from this tree, and sbuild's unshare mode building it
# in a fresh copy of a minimal Debian with build-essential (a tarball
# scripts/chroot.sh keeps), into which it installs the build dependencies
# debian/control names and nothing else: one that is missing there fails
# the build. Needs root, scripts/deps.sh, scripts/tree.sh and
# scripts/chroot.sh.

# sbuild reads its settings from here: lintian's findings fail the build.
export SBUILD_CONFIG=$PWD/scripts/sbuild.conf

# source_package WORK: the source package of a clean copy of the tree
# (scripts/tree.sh, so that no build tree of this checkout comes along),
# made in WORK; sets source_dsc to its .dsc.
source_package() {
  local work=$1 version
  need_packages "${PACKAGE_PACKAGES[@]}"
  version=$(dpkg-parsechangelog -l debian/changelog -S Version)
  copy_tree "$work/xmltag-$version"
  # Its clean needs only debhelper, not the build dependencies.
  (cd "$work/xmltag-$version" && dpkg-buildpackage -S -d -us -uc) \
    >"$work/source.log" 2>&1 || {
    tail -n 40 "$work/source.log"
    exit 1
  }
  source_dsc=$work/xmltag_$version.dsc
}

# sbuild_build RELEASE ARCH SBUILD_OPTION...: source_dsc built for ARCH in
# RELEASE, its results left beside it; sbuild's log is shown from the
# build's end when it fails.
sbuild_build() {
  local release=$1 arch=$2 work log distribution
  shift 2
  # The .changes file names the changelog's distribution, as lintian
  # wants, whatever release the chroot is.
  distribution=$(dpkg-parsechangelog -l debian/changelog -S Distribution)
  chroot_tarball "sbuild-$release" "$release" build-essential
  need_subordinate_ids
  work=$(dirname "$source_dsc")
  log=$work/$(basename "$source_dsc" .dsc)_$arch.build
  (cd "$work" && sbuild --chroot-mode=unshare --chroot="$chroot_tarball" \
    --dist="$distribution" \
    --no-apt-upgrade --no-apt-distupgrade --run-lintian --no-run-piuparts \
    --no-run-autopkgtest "$@" "$source_dsc") >/dev/null 2>&1 || {
    # The build's end, before sbuild's cleanup and summary.
    sed '/^| Cleanup /q' "$log" | tail -n 60
    mkdir -p build
    cp -L "$log" "build/sbuild-$release-$arch.build"
    echo "sbuild failed for $release $arch: its log is build/sbuild-$release-$arch.build" >&2
    exit 1
  }
  # What the build's tests, those of its hooks and lintian said.
  grep -E '^[0-9]+% tests passed|^the deployed object works|^(Lintian|Status): ' "$log"
}
