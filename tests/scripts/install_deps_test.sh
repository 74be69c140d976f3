#!/bin/sh
# Runs scripts/install-deps with stand-ins for id, dpkg-query, apt-get and sudo
# first on PATH, as root and as another user, with every package present and
# with some missing, and checks the exact commands it runs and what it says.
# Usage: install_deps_test.sh PATH_TO_INSTALL_DEPS
set -u
script="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-ins log each call, one line, to $STUB_LOG.
mkdir "$work/stubs" "$work/sudo" "$work/tools"
cat >"$work/stubs/id" <<'EOF'
#!/bin/sh
echo "id $*" >>"$STUB_LOG"
[ "$1" = -u ] && echo "$STUB_UID"
EOF
# Packages named in $STUB_MISSING are unknown, those in $STUB_REMOVED were
# removed with their configuration kept; every other one is installed.
cat >"$work/stubs/dpkg-query" <<'EOF'
#!/bin/sh
echo "dpkg-query $*" >>"$STUB_LOG"
for name; do :; done
for p in $STUB_MISSING; do
    if [ "$p" = "$name" ]; then
        echo "dpkg-query: no packages found matching $name" >&2
        exit 1
    fi
done
for p in $STUB_REMOVED; do
    [ "$p" = "$name" ] && { printf 'deinstall ok config-files'; exit 0; }
done
printf 'install ok installed'
EOF
cat >"$work/stubs/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}]" >>"$STUB_LOG"
[ "$1" = update ] && exit "${STUB_UPDATE_STATUS:-0}"
exit 0
EOF
# Like the real one, sudo starts the command with a fresh environment.
cat >"$work/sudo/sudo" <<'EOF'
#!/bin/sh
echo "sudo $*" >>"$STUB_LOG"
exec env -i PATH="$PATH" STUB_LOG="$STUB_LOG" "$@"
EOF
chmod +x "$work/stubs/"* "$work/sudo/sudo"
# Nothing else of the machine is on PATH: no real sudo or apt-get can run.
for tool in grep env; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done

failures=0
fail() {
    echo "FAIL $case_name: $1"
    failures=$((failures + 1))
}

# run NAME UID SUDO(yes/no) MISSING REMOVED UPDATE_STATUS
# Runs the script and leaves its status, output, errors and log in $work.
run() {
    case_name=$1
    path="$work/stubs:$work/tools"
    [ "$3" = yes ] && path="$work/stubs:$work/sudo:$work/tools"
    : >"$work/log"
    env -i PATH="$path" STUB_LOG="$work/log" STUB_UID="$2" STUB_MISSING="$4" STUB_REMOVED="$5" \
        STUB_UPDATE_STATUS="$6" /bin/sh "$script" >"$work/out" 2>"$work/err"
    status=$?
}

# expect STATUS OUT ERR LOG: LOG holds every logged call but dpkg-query's,
# one per line; OUT and ERR are the whole of standard output and error.
expect() {
    [ "$status" -eq "$1" ] || fail "status $status, expected $1"
    printf '%s' "$2" | cmp -s - "$work/out" || fail "output: $(cat "$work/out")"
    printf '%s' "$3" | cmp -s - "$work/err" || fail "errors: $(cat "$work/err")"
    grep -v '^dpkg-query ' "$work/log" >"$work/calls"
    printf '%s' "$4" | cmp -s - "$work/calls" || fail "commands run:
$(cat "$work/calls")
expected:
$4"
    # Every package is queried once, by name, for its status.
    queries=$(grep -c '^dpkg-query ' "$work/log")
    [ "$queries" -gt 0 ] || fail "no package queried"
    if grep '^dpkg-query ' "$work/log" | grep -qv '^dpkg-query -W -f=${Status} [a-z0-9.+-]*$'; then
        fail "odd query: $(grep '^dpkg-query ' "$work/log" | grep -v '^dpkg-query -W -f=${Status} [a-z0-9.+-]*$')"
    fi
    dups=$(grep '^dpkg-query ' "$work/log" | sort | uniq -d)
    [ -z "$dups" ] || fail "queried twice: $dups"
}

update="apt-get update -q [DEBIAN_FRONTEND=noninteractive]"
install="apt-get install -y -q -o DPkg::Lock::Timeout=600 libfftw3-dev hershey-fonts-data [DEBIAN_FRONTEND=noninteractive]"
said="install-deps: installing libfftw3-dev hershey-fonts-data
"
nl='
'

run "root, all present" 0 yes "" "" 0
expect 0 "" "" ""

run "user, all present" 1000 yes "" "" 0
expect 0 "" "" ""

run "root, all present, no sudo" 0 no "" "" 0
expect 0 "" "" ""

run "root, missing, no sudo" 0 no "hershey-fonts-data libfftw3-dev" "" 0
expect 0 "$said" "" "id -u$nl$update$nl$install$nl"

run "root, missing, sudo not used" 0 yes "hershey-fonts-data libfftw3-dev" "" 0
expect 0 "$said" "" "id -u$nl$update$nl$install$nl"

run "root, removed with configuration kept" 0 no "libfftw3-dev" "hershey-fonts-data" 0
expect 0 "$said" "" "id -u$nl$update$nl$install$nl"

run "user, missing, through sudo" 1000 yes "hershey-fonts-data libfftw3-dev" "" 0
expect 0 "$said" "" "id -u
sudo DEBIAN_FRONTEND=noninteractive apt-get update -q
$update
sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 libfftw3-dev hershey-fonts-data
$install
"

run "user, missing, no sudo" 1000 no "hershey-fonts-data libfftw3-dev" "" 0
expect 1 "$said" \
    "install-deps: sudo is not installed; as root, run: apt-get update && apt-get install libfftw3-dev hershey-fonts-data
" "id -u$nl"

run "root, update fails" 0 no "hershey-fonts-data libfftw3-dev" "" 100
expect 100 "$said" "" "id -u$nl$update$nl"

if [ "$failures" -ne 0 ]; then
    echo "install-deps: $failures failures"
    exit 1
fi
echo "install-deps: every case passed"
