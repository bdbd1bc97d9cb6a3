# Sourced by the other scripts: installs the Debian packages they need that
# are not there yet, as root or through sudo, and says so before anything
# else about the machine changes (a foreign dpkg architecture).

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# Adds a foreign architecture (for cross builds) if dpkg does not know it.
need_architecture() {
  local arch=$1
  if [ "$(dpkg --print-architecture)" != "$arch" ] &&
    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "==> changing this machine: adding the dpkg architecture $arch (dpkg --add-architecture)"
    as_root dpkg --add-architecture "$arch"
    XMLTAG_APT_UPDATED=
  fi
}

need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null |
      grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "==> installing: ${missing[*]}"
  if [ -z "${XMLTAG_APT_UPDATED:-}" ]; then
    as_root apt-get update -q
    XMLTAG_APT_UPDATED=1
  fi
  # Waits for another apt or dpkg run to finish rather than failing.
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q -o DPkg::Lock::Timeout=600 \
    --no-install-recommends "${missing[@]}"
}

# What building the library and its example takes (CMake's default
# generator, Makefiles, needs make; the scripts' configurations use Ninja).
BUILD_PACKAGES=(cmake make ninja-build g++ gcc pkg-config libglib2.0-dev)
# What the host test suite adds to that (with the sanitizers, whose
# runtimes come with gcc, and valgrind): GoogleTest as a CMake package and
# as sources, expat for the round trips, the tools the object checks run,
# the tools that read the examples' formats back, Vala, Meson, Python and
# xmllint for the README's recipes, clang-format for the sources' layout,
# and dpkg-parsechangelog for the packaging's version.
TEST_PACKAGES=(clang-format googletest libgtest-dev binutils abigail-tools libexpat1-dev
  valgrind libglib2.0-bin libglib2.0-dev-bin appstream libappstream-dev valac
  meson python3 libxml2-utils dpkg-dev)
# The benchmark's other writers, what measures them, and what renders its
# chart.
BENCH_PACKAGES=(libbenchmark-dev libxml2-dev libtinyxml2-dev valgrind
  qemu-user librsvg2-bin)
# The fuzzer: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)

# need_cross_packages ARCH TRIPLET [PACKAGE...]: the cross build for a
# Debian architecture and the emulator that runs its tests, with ARCH added
# to dpkg and PACKAGEs besides. The foreign libraries must match the host's
# versions of the same packages, so this comes once the host's are in place.
need_cross_packages() {
  need_architecture "$1"
  cross_packages "$@"
  need_packages "${cross_packages[@]}"
}
# cross_packages ARCH TRIPLET [PACKAGE...]: sets cross_packages to the
# list need_cross_packages installs.
cross_packages() {
  local arch=$1 triplet=$2
  shift 2
  cross_packages=("gcc-$triplet" "g++-$triplet" qemu-user
    "libglib2.0-dev:$arch" "libgtest-dev:$arch" "libexpat1-dev:$arch"
    "libstdc++6:$arch" "$@")
}
# Building the Debian packages, and checking them; the build dependencies
# themselves come from debian/control, installed by sbuild in the chroot
# it builds in (scripts/package).
PACKAGE_PACKAGES=(debhelper dpkg-dev lintian sbuild mmdebstrap uidmap)
# The benchmark cross-built for 64-bit Arm.
CROSS_BENCH_PACKAGES=(libbenchmark-dev:arm64 libxml2-dev:arm64
  libtinyxml2-dev:arm64)
