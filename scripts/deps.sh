# Sourced by the other scripts: installs the Debian packages they need that
# are not there yet, as root or through sudo.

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
    echo "==> dpkg: adding architecture $arch"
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
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What building the library and its example takes.
BUILD_PACKAGES=(cmake ninja-build g++ gcc pkg-config libglib2.0-dev)
# What the host test suite adds to that.
TEST_PACKAGES=(googletest libgtest-dev binutils abigail-tools libexpat1-dev
  valgrind clang libclang-rt-14-dev libbenchmark-dev libxml2-dev
  libtinyxml2-dev)
# The benchmark's other writers, and what measures them.
BENCH_PACKAGES=(libbenchmark-dev libxml2-dev libtinyxml2-dev valgrind
  qemu-user)
# The cross build for 64-bit Arm and the emulator that runs its tests.
CROSS_PACKAGES=(gcc-aarch64-linux-gnu g++-aarch64-linux-gnu qemu-user
  libglib2.0-dev:arm64 libgtest-dev:arm64 libexpat1-dev:arm64
  libstdc++6:arm64)
# The benchmark cross-built for 64-bit Arm.
CROSS_BENCH_PACKAGES=(libbenchmark-dev:arm64 libxml2-dev:arm64
  libtinyxml2-dev:arm64)
