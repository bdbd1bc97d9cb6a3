# Sourced by the other scripts: every build configuration, the one place
# where its CMake options and the environment of its tests are written
# (CONTRIBUTING.md: Configurations).

# Every run under a sanitizer or valgrind has this: CONTRIBUTING.md (Round
# trips, the fuzzer) says why.
SLICE_ENV=G_SLICE=always-malloc

# config NAME: sets, for the configuration NAME (built in build/NAME),
#   config_options  the options of `cmake -S . -B build/NAME`;
#   config_env      NAME=VALUE settings its tests run with.
config() {
  local asan='-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer'
  local tsan='-fsanitize=thread -fno-omit-frame-pointer'
  local asan_env=(ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$SLICE_ENV")
  # What the library and its tests need alone, for runs under a sanitizer.
  local lean=(-DXMLTAG_CHECK_ABI=OFF -DXMLTAG_INSTALL=OFF
    -DXMLTAG_BUILD_EXAMPLES=OFF)
  # The builds under a sanitizer check every store into a string's spare
  # capacity too (CONTRIBUTING.md: Configurations).
  local checked=-DXMLTAG_CHECK_STORES=ON
  local bench=(-G Ninja -DXMLTAG_BUILD_BENCH=ON -DXMLTAG_BUILD_TESTS=OFF
    -DXMLTAG_BUILD_EXAMPLES=OFF -DXMLTAG_INSTALL=OFF)
  # The suite as distributions build it, and cross-built with a toolchain
  # file of cmake/.
  local suite=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  local toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain
  # A lean build with the sanitizer flags FLAGS on every compile and link,
  # Debug unless BUILD_TYPE says otherwise.
  sanitized() {
    config_options=(-G Ninja "-DCMAKE_BUILD_TYPE=${2:-Debug}" "${lean[@]}"
      "$checked" "-DCMAKE_C_FLAGS=$1" "-DCMAKE_CXX_FLAGS=$1"
      "-DCMAKE_EXE_LINKER_FLAGS=$1" "-DCMAKE_SHARED_LINKER_FLAGS=$1")
  }
  # The cross build for the Debian architecture ARCH whose packages are
  # unpacked into a sysroot (scripts/make-sysroot), with the toolchain file
  # of TRIPLET, which reads where the sysroot is from the environment: one
  # directory for each architecture, so that one run can build several.
  sysrooted() {
    export XMLTAG_SYSROOT=${XMLTAG_SYSROOTS:-/var/cache/xmltag-sysroots}/$1
    config_options=("${suite[@]}" "$toolchain-$2.cmake")
  }
  config_env=()
  case $1 in
  default)
    config_options=("${suite[@]}")
    ;;
  release)
    config_options=(-G Ninja -DCMAKE_BUILD_TYPE=Release
      -DXMLTAG_BUILD_TESTS=OFF)
    ;;
  clang)
    config_options=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
    ;;
  aarch64)
    config_options=("${suite[@]}" "$toolchain-aarch64-linux-gnu.cmake")
    ;;
  armhf)
    config_options=("${suite[@]}" "$toolchain-arm-linux-gnueabihf.cmake")
    ;;
  i386)
    config_options=("${suite[@]}" "$toolchain-i686-linux-gnu.cmake")
    ;;
  ppc64el)
    config_options=("${suite[@]}" "$toolchain-powerpc64le-linux-gnu.cmake")
    ;;
  riscv64)
    config_options=("${suite[@]}" "$toolchain-riscv64-linux-gnu.cmake")
    ;;
  s390x)
    sysrooted s390x s390x-linux-gnu
    ;;
  armel)
    sysrooted armel arm-linux-gnueabi
    ;;
  asan)
    sanitized "$asan"
    config_env=("${asan_env[@]}")
    ;;
  tsan)
    sanitized "$tsan"
    config_env=(TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 "$SLICE_ENV")
    ;;
  portable)
    # No sanitizer: for valgrind (portable-asan has the sanitizers).
    config_options=("${suite[@]}" "${lean[@]}" -DXMLTAG_PORTABLE_ENGINE=ON)
    ;;
  portable-asan)
    config asan
    config_options+=(-DXMLTAG_PORTABLE_ENGINE=ON)
    ;;
  fuzz)
    # The sanitizers of asan (fuzz/CMakeLists.txt adds libFuzzer's
    # instrumentation), optimised as the library ships.
    sanitized "$asan" RelWithDebInfo
    config_options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
      -DXMLTAG_BUILD_FUZZERS=ON -DXMLTAG_BUILD_TESTS=OFF)
    ;;
  bench)
    config_options=("${bench[@]}" -DCMAKE_BUILD_TYPE=Release)
    ;;
  bench-o2)
    config_options=("${bench[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    ;;
  bench-aarch64 | bench-o2-aarch64)
    # The same benchmark, cross-built and counted under qemu-aarch64.
    config "${1%-aarch64}"
    config_options+=("$toolchain-aarch64-linux-gnu.cmake")
    ;;
  *)
    echo "no configuration named $1" >&2
    return 1
    ;;
  esac
}

# configure NAME [OPTION...]: configures build/NAME afresh from the
# configuration NAME, with the OPTIONs after its own; CMake's own output
# goes to build/NAME.configure.log and is shown only if it fails.
configure() {
  local name=$1
  shift
  config "$name"
  rm -rf "build/$name"
  mkdir -p build
  cmake -S . -B "build/$name" "${config_options[@]}" "$@" \
    >"build/$name.configure.log" 2>&1 || {
    cat "build/$name.configure.log" >&2
    echo "configuring build/$name failed" >&2
    return 1
  }
}

# suite NAME: configures build/NAME afresh from the configuration NAME,
# builds it and runs its tests; an empty test run fails.
suite() {
  configure "$1"
  cmake --build "build/$1" -j "$(nproc)"
  (cd "build/$1" && env "${config_env[@]}" \
    ctest --no-tests=error --output-on-failure -j "$(nproc)")
}
