# Shared by the demo and test commands: install what the build needs from
# Debian's packages when it is missing, and build.

kelda_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# apt-get that waits while another install holds the package manager's lock,
# instead of failing at once; any other failure is final.
kelda_apt_get() {
  local attempt
  for attempt in $(seq 1 60); do
    if $kelda_sudo apt-get -o DPkg::Lock::Timeout=60 "$@"; then
      return 0
    fi
    if ! pgrep -x 'apt|apt-get|dpkg|unattended-upgr|packagekitd' >/dev/null 2>&1; then
      return 1
    fi
    echo "Waiting for another package install to finish..."
    sleep 10
  done
  return 1
}

kelda_install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  kelda_sudo=""
  [ "$(id -u)" -ne 0 ] && kelda_sudo="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Package lists on a fresh machine may be missing or stale; refresh them
  # only when the first try fails.
  kelda_apt_get install -y -q "${missing[@]}" || {
    kelda_apt_get update -q && kelda_apt_get install -y -q "${missing[@]}"
  }
}

kelda_build_packages=(cmake ninja-build g++ qt6-base-dev qt6-base-private-dev libgl-dev libgtest-dev libgmock-dev
                      libbenchmark-dev zlib1g-dev libssl-dev liblua5.4-dev qt6-speech-dev qtkeychain-qt6-dev
                      qt6-declarative-dev pkgconf fonts-dejavu-core fonts-dejavu-extra)
# What the tests run besides the build: the menu entry's check, and a
# session bus with a desktop keyring of their own for the saved logins.
kelda_test_packages=(desktop-file-utils dbus gnome-keyring)

# kelda_build DIR [cmake options...]
kelda_build() {
  local dir="$1"
  shift
  cmake -S "$kelda_root" -B "$dir" -G Ninja "$@" >/dev/null
  # KELDA_JOBS caps the compile jobs on a machine that is busy with other work.
  cmake --build "$dir" --parallel ${KELDA_JOBS:-}
}

# kelda_build_only DIR TARGET...: those targets and what they link, nothing
# else (no tests, no benchmarks).
kelda_build_only() {
  local dir="$1"
  shift
  cmake -S "$kelda_root" -B "$dir" -G Ninja >/dev/null
  cmake --build "$dir" --parallel ${KELDA_JOBS:-} --target "$@"
}
