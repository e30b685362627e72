# Shared by run.sh and test.sh: package installation and the CMake build.
# shellcheck shell=bash

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 4)

# What the program needs to build and run (qt6-translations-l10n: Qt's own dialogs in Italian).
BUILD_PACKAGES=(cmake ninja-build g++ ccache qt6-base-dev qt6-translations-l10n libssl-dev libcurl4-openssl-dev
  fonts-liberation2)
# The signing module: smartcards through libp11 (its runtime library comes with it).
BUILD_PACKAGES+=(pkg-config libp11-dev)
# The attachments of incoming mail (the labeller's reports).
BUILD_PACKAGES+=(libgmime-3.0-dev)
# What the tests need besides; the one build tree below is configured with its tests, so run.sh
# installs these too.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev locales python3 openssl poppler-utils)
# Input queued as the window system queues it (Qt's platform interface, a private header).
TEST_PACKAGES+=(qt6-base-private-dev)
# The signing tests: a SoftHSM2 token set up with its own tools and opensc's pkcs11-tool.
TEST_PACKAGES+=(softhsm2 opensc libp11-kit-dev)
# The certified-mail tests: a real SMTP server.
TEST_PACKAGES+=(python3-aiosmtpd)
# The plant's machine data: a real FTP server (FTPS through pyOpenSSL) and a real IMAP server.
TEST_PACKAGES+=(python3-pyftpdlib python3-openssl dovecot-imapd)

# The one build tree run.sh and test.sh share: whichever runs second builds only what changed.
BUILD_DIR="$ROOT/build/quernaldo"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages that are not installed yet; does nothing when all are there.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
}

# build_tree [targets...]: configures the shared tree (once) and builds the targets (all when none)
# with all cores.
build_tree() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
  local targets=()
  local t
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$BUILD_DIR" -j"$JOBS" "${targets[@]}"
}
