# The ssh host of docs/serving.md, set up by the document's own commands in a private copy of
# /etc, /usr and /var, its units run as the service manager would, sandbox included, on a free
# port of 127.0.0.1. Sourced by tests/e2e/ssh_test.sh and bench/sessions.sh.
# Needs: $work (a private folder), $source (the source tree), $runes (the program to serve) and
# $syscall_filter (tests/e2e/unit_syscall_filter, or empty when it could not be built).

document=$source/docs/serving.md
host_syscall_filter=/usr/local/libexec/runes-test/unit_syscall_filter
units=/etc/systemd/system

# Why the host cannot be made here, or nothing.
host_missing() {
    if [ "$(id -u)" != 0 ]; then
        echo "needs root: it makes the game's account in a private copy of /etc"
        return
    fi
    local tool
    for tool in /usr/sbin/sshd:openssh-server ssh:openssh-client ssh-keygen:openssh-client \
        useradd:passwd passwd:passwd su:util-linux unshare:util-linux nsenter:util-linux \
        setpriv:util-linux findmnt:util-linux systemd-analyze:systemd \
        systemd-socket-activate:systemd; do
        command -v "${tool%%:*}" >/dev/null && continue
        echo "${tool#*:} is not installed (no ${tool%%:*})"
        return
    done
    if [ ! -x "$syscall_filter" ]; then
        echo "unit_syscall_filter was not built: libseccomp-dev was not installed"
        return
    fi
    if [ -z "$mount_namespace" ]; then
        echo "cannot make a private mount namespace: / is no mount point and a mount is shared"
        return
    fi
    local probe
    probe=$(mktemp -d)
    unshare $mount_namespace sh -c 'mount -t tmpfs tmpfs "$1" &&
        mkdir "$1/upper" "$1/work" &&
        mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/upper,workdir=$1/work" /etc' \
        sh "$probe" 2>/dev/null ||
        echo "cannot lay an overlay over /etc in a private mount namespace (unshare --mount)"
    rmdir "$probe"
}

# unshare's flags for a mount namespace of the test's own. Where / is no mount point (in a
# chroot, as CI's clean Debian root is) its propagation cannot be changed: the namespace then
# keeps what it copies, which is private when no mount is shared (mountinfo says "shared:").
mount_namespace_flags() {
    if unshare --mount --propagation private true 2>/dev/null; then
        echo "--mount --propagation private"
    elif grep -q ' shared:' /proc/self/mountinfo; then
        return 1
    else
        echo "--mount --propagation unchanged"
    fi
}
mount_namespace=$(mount_namespace_flags) || mount_namespace=

# The Nth block of commands (indented four blanks) below the heading HEADING of the document.
document_block() {
    awk -v heading="$1" -v wanted="$2" '
        /^#/ { inside = ($0 == heading); block = 0; open = 0; next }
        !inside || /^$/ { next }
        /^    / { if (!open) { block++; open = 1 } if (block == wanted) print substr($0, 5); next }
        { open = 0 }' "$document"
}

# Every process started below PID, each before its own children.
descendants_of() {
    local child
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants_of "$child"
    done
}

# Runs a command on the host: in its mount namespace, where the document's commands wrote. Its
# root and folder are the test's own, also in a chroot, where entering a mount namespace alone
# would leave the process at the root of the whole machine.
in_host() { nsenter --target "$host_pid" --mount --root --wd="$PWD" -- "$@"; }

# A copy of the machine in a mount namespace of its own, held open by a sleeping process: a root
# of its own (searchable by every account, as a machine's is, whatever the folder it stands in),
# /etc, /usr and /var as overlays whose writes go to memory, a fresh /run as at boot, and the
# rest of the machine as it is.
host_mounts() {
    local layers=$1 root=$1/root entry name
    mount -t tmpfs -o mode=700 tmpfs "$layers" && mkdir "$root" &&
        mount -t tmpfs -o mode=755 tmpfs "$root" || return 1
    for entry in /*; do
        name=${entry#/}
        if [ -L "$entry" ]; then
            cp -P "$entry" "$root/$name" || return 1
            continue
        fi
        [ -d "$entry" ] || continue
        mkdir "$root/$name" || return 1
        case $name in
            etc | usr | var)
                mkdir -p "$layers/upper/$name" "$layers/work/$name" &&
                    mount -t overlay overlay \
                        -o "lowerdir=/$name,upperdir=$layers/upper/$name,workdir=$layers/work/$name" \
                        "$root/$name" ;;
            run) mount -t tmpfs -o mode=755,nosuid,nodev tmpfs "$root/run" ;;
            tmp) mount --bind /tmp "$root/tmp" ;;  # not the test's own mounts below it
            *) mount --rbind "$entry" "$root/$name" ;;
        esac || return 1
    done
    install -m 664 -g utmp /dev/null "$root/run/utmp"
}

# Makes the copy of the machine, with a network of its own too when host_network is set, and
# the folder host_share in it as it is here, a mount of its own included (tests/e2e/hosts.sh).
# Sets host_pid.
make_root() {
    mkdir -p "$work/layers" "$work/tree"
    local share=${host_share:+"mkdir -p '$work/layers/root$host_share' &&
        mount --bind '$host_share' '$work/layers/root$host_share' &&"}
    unshare $mount_namespace ${host_network:+--net} bash -c "$(declare -f host_mounts)
        host_mounts '$work/layers' && $share
        exec chroot '$work/layers/root' sh -c 'touch \"\$1\" && exec sleep infinity' sh \
            '$work/host-ready'" \
        >"$work/host.log" 2>&1 &
    host_pid=$!
    local tries
    for tries in $(seq 100); do
        [ -e "$work/host-ready" ] && break
        kill -0 "$host_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -e "$work/host-ready" ]; then
        echo "the host's copy of the machine was not made: $(cat "$work/host.log")"
        return 1
    fi
}

# Makes the host and sets it up as the document says: the package's program, then the commands
# of "Set-up" and "Known keys only", with this test's player key (or one already in $work) as
# player.pub. Sets host_pid.
make_host() {
    make_root || return 1
    # What installing the package and openssh-server gives: the program and the host's keys.
    in_host install -m 755 "$runes" /usr/bin/runes && in_host ssh-keygen -A >/dev/null || return 1
    # The filter goes where the sandbox lets sshd see it: not in a home or a temporary folder,
    # where a build may well stand (CI builds in /root).
    in_host install -D -m 755 "$syscall_filter" "$host_syscall_filter" || return 1
    [ -e "$work/player_key" ] ||
        ssh-keygen -q -t ed25519 -N '' -C "runes test player" -f "$work/player_key"
    ln -s "$source/data" "$work/tree/data"
    cp "$work/player_key.pub" "$work/tree/player.pub"
    run_document_block "## Set-up" 1 useradd &&
        run_document_block "### Known keys only (the default)" 1 authorized_keys
}

# A sanitizer build's leak check at exit traces the game from a process of its own, which the
# unit's system call filter forbids (ptrace), and the game would never end: under test, sshd
# hands such a game a setting that turns the check off.
sanitizer_drop_in() {
    ldd "$runes" | grep -q libasan || return 0
    in_host sh -c 'echo "SetEnv ASAN_OPTIONS=detect_leaks=0" \
        >/etc/ssh/runes/sshd_config.d/test-sanitizer.conf'
}

# Runs the Nth block below HEADING in the source tree on the host, as root runs it at a prompt;
# WORD is one that the block must hold, so that a block moved elsewhere is noticed.
run_document_block() {
    local commands
    commands=$(document_block "$1" "$2")
    if ! grep -qF -- "$3" <<<"$commands"; then
        echo "docs/serving.md: block $2 below '$1' has no '$3': '$commands'"
        return 1
    fi
    in_host bash -euo pipefail -c "cd '$work/tree'
$commands" >"$work/block.log" 2>&1 && return 0
    echo "docs/serving.md: block $2 below '$1' failed: $(cat "$work/block.log")"
    return 1
}

# The values of KEY in a unit file on the host, one a line, in order.
unit_values() {
    in_host sed -n "s/^$2=//p" "$units/$1"
}

# The system calls that SystemCallFilter= allows, its groups expanded, less those of DENIED.
allowed_calls() {
    local denied=$1 name
    shift
    for name in "$@"; do
        case $name in
            @*) allowed_calls "$denied" $(systemd-analyze syscall-filter "$name" |
                sed -n '2,$s/^ *//p' | grep -v '^#') ;;
            *) grep -qxF "$name" <<<"$denied" || echo "$name" ;;
        esac
    done
}

# Remounts read-only every mount at or below each PATH; below / the kernel's own /dev, /proc and
# /sys stay as they are, as with ProtectSystem=strict.
read_only_trees() {
    local path target
    for path in "$@"; do
        while read -r target; do
            target=$(printf '%b' "$target")
            case $path:$target in
                /:/dev | /:/dev/* | /:/proc | /:/proc/* | /:/sys | /:/sys/*) continue ;;
            esac
            case $target in
                "$path" | "${path%/}"/*) mount -o remount,bind,ro "$target" || return 1 ;;
            esac
        done < <(findmnt -rno TARGET)
    done
}

# Mounts an empty, inaccessible folder or file over each PATH that exists.
inaccessible() {
    local path
    for path in "$@"; do
        if [ -d "$path" ]; then
            mount -t tmpfs -o ro,mode=000 tmpfs "$path"
        elif [ -e "$path" ]; then
            mount --bind /run/.inaccessible "$path"
        fi
    done
}

# A /dev with the pseudo devices alone, the terminals' among them, as PrivateDevices= makes it:
# nodes of their own, for /dev/ptmx finds its terminals in the pts folder beside it.
private_devices() {
    local dev=/run/.private-dev name
    mount -t tmpfs -o mode=755,nosuid,noexec tmpfs "$dev" || return 1
    for name in null zero full random urandom tty ptmx; do
        mknod -m "$(stat -c %a "/dev/$name")" "$dev/$name" c \
            $(stat -L -c '0x%t 0x%T' "/dev/$name") || return 1
    done
    mkdir "$dev/pts" "$dev/shm" && mount --bind /dev/pts "$dev/pts" &&
        mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$dev/shm" || return 1
    ln -s /proc/self/fd "$dev/fd" && ln -s /proc/self/fd/0 "$dev/stdin" &&
        ln -s /proc/self/fd/1 "$dev/stdout" && ln -s /proc/self/fd/2 "$dev/stderr" &&
        mount --move "$dev" /dev
}

# Makes each PATH writable again below a read-only tree, as ReadWritePaths= does; a path marked with
# a leading "-" may be missing.
writable() {
    local path
    for path in "$@"; do
        if [ "${path#-}" != "$path" ]; then
            path=${path#-}
            [ -e "$path" ] || continue
        fi
        mount --bind "$path" "$path" && mount -o remount,bind,rw "$path" || return 1
    done
}

# Reads the service's settings and plans its sandbox as the service manager would set it up:
# mounts (a script for the service's namespace), what each connection's sshd is started through
# (unshare, the system call filter, setpriv) and the umask. A setting that this cannot apply
# fails here, so that the unit and the test do not drift apart. Sets sandbox_script,
# connection_prefix, service_command and service_umask.
plan_sandbox() {
    local settings line key value word
    settings=$(in_host sed -n '/^\[Service\]/,/^\[/{/^[A-Z]/p}' "$units/runes-ssh@.service")
    local read_only="" proc_options="" new_mounts="" kernel_mounts="" rw_paths="" denied=""
    local runtime="" runtime_mode=0755
    local -a unshare_flags=() filter=() caps=() setpriv_flags=() calls=()
    service_umask=0022
    service_command=()
    while IFS= read -r line; do
        key=${line%%=*} value=${line#*=}
        case "$key=$value" in
            ExecStart=*) read -ra service_command <<<"${value#-}" ;;
            StandardInput=socket | StandardError=journal | RuntimeDirectoryPreserve=yes) ;;
            RuntimeDirectory=*) runtime=$value ;;
            RuntimeDirectoryMode=*) runtime_mode=$value ;;
            # Limits of the control group: no service manager here to keep one.
            MemoryMax=* | MemorySwapMax=* | TasksMax=*) ;;
            UMask=*) service_umask=$value ;;
            CapabilityBoundingSet=*)
                for word in $value; do caps+=("+${word#CAP_}"); done ;;
            NoNewPrivileges=yes) setpriv_flags+=(--no-new-privs) ;;
            ProtectSystem=strict) read_only="read_only_trees /" ;;
            ReadWritePaths=*) rw_paths+=" $value" ;;
            ProtectHome=yes) new_mounts+="inaccessible /home /root /run/user;" ;;
            PrivateTmp=yes) new_mounts+="mount -t tmpfs -o mode=1777 tmpfs /tmp;
                mount -t tmpfs -o mode=1777 tmpfs /var/tmp;" ;;
            PrivateDevices=yes)
                new_mounts+="private_devices;"
                denied+=$'\n'$(allowed_calls "" @raw-io) ;;
            PrivateNetwork=yes) unshare_flags+=(--net) ;;
            PrivateMounts=yes) ;;
            ProtectHostname=yes)
                unshare_flags+=(--uts)
                denied+=$'\nsethostname\nsetdomainname' ;;
            ProtectClock=yes) denied+=$'\n'$(allowed_calls "" @clock) ;;
            ProtectKernelTunables=yes) kernel_mounts+="read_only_trees /proc/sys /sys;" ;;
            ProtectKernelModules=yes)
                kernel_mounts+="inaccessible /lib/modules /usr/lib/modules;"
                denied+=$'\n'$(allowed_calls "" @module) ;;
            ProtectKernelLogs=yes)
                kernel_mounts+="inaccessible /proc/kmsg /dev/kmsg;"
                denied+=$'\nsyslog' ;;
            ProtectControlGroups=yes) kernel_mounts+="read_only_trees /sys/fs/cgroup;" ;;
            ProtectProc=invisible) proc_options+=",hidepid=invisible" ;;
            ProcSubset=pid) proc_options+=",subset=pid" ;;
            RestrictAddressFamilies=*) filter+=("--address-families=${value// /,}") ;;
            RestrictNamespaces=yes) filter+=(--restrict-namespaces) ;;
            RestrictRealtime=yes) filter+=(--restrict-realtime) ;;
            RestrictSUIDSGID=yes) filter+=(--restrict-suid-sgid) ;;
            LockPersonality=yes) filter+=(--lock-personality) ;;
            MemoryDenyWriteExecute=yes) filter+=(--memory-deny-write-execute) ;;
            # The filter holds this architecture's calls alone.
            SystemCallArchitectures=native) ;;
            SystemCallFilter=*) for word in $value; do calls+=("$word"); done ;;
            *) echo "the test cannot apply the service's $key=$value"; return 1 ;;
        esac
    done <<<"$settings"
    if [ ${#service_command[@]} = 0 ]; then
        echo "runes-ssh@.service has no ExecStart"
        return 1
    fi
    [ ${#calls[@]} -gt 0 ] &&
        filter+=("--allow=$(allowed_calls "$denied" "${calls[@]}" | sort -u | paste -sd,)")
    [ ${#caps[@]} -gt 0 ] &&
        setpriv_flags+=(--bounding-set "-all,$(IFS=,; echo "${caps[*],,}")")
    # In the order the service manager takes: what /run needs before it is read-only, the
    # read-only tree, the new /proc, the private folders, the kernel's files, the writable paths.
    sandbox_script="$(declare -f read_only_trees inaccessible private_devices writable)
        set -e
        install -m 000 /dev/null /run/.inaccessible
        mkdir -p /run/.private-dev ${runtime:+&& mkdir -p -m $runtime_mode /run/$runtime}
        $read_only
        ${proc_options:+mount -t proc -o nosuid,nodev,noexec${proc_options} proc /proc}
        $new_mounts
        $kernel_mounts
        writable $rw_paths ${runtime:+/run/$runtime}"
    connection_prefix=(unshare "${unshare_flags[@]}" -- "$host_syscall_filter" "${filter[@]}" --
                       setpriv "${setpriv_flags[@]}" --)
}

# Starts the socket unit's listener as the service manager would: on 127.0.0.1:PORT (in place of
# the unit's) or on ADDRESS, in the network namespace NET (a /proc/PID/ns/net) when given,
# handing each connection to an sshd of its own, started as the service says, in the service's
# sandbox; its messages go to LOG. Sets listener_pid; fails when it does not listen.
launch_listener() {
    local port=$1 log=$2 net=${3:+--net=$3} address=${4:-127.0.0.1:$1} tries
    : >"$log"
    nsenter --target "$host_pid" --mount --root --wd="$PWD" $net -- unshare $mount_namespace \
        env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c "$sandbox_script
        umask $service_umask && exec \"\$@\"" sandbox \
        systemd-socket-activate --listen="$address" --accept --inetd -- \
        "${connection_prefix[@]}" "${service_command[@]}" 2>"$log" &
    listener_pid=$!
    for tries in $(seq 100); do
        grep -q "^Listening on .*:$port " "$log" && return 0
        kill -0 "$listener_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# Starts the socket unit on a free port of 127.0.0.1, or where the unit says in a host's network
# of its own (host_network, tests/e2e/hosts.sh). Sets server_pid, port, player and client.
start_units() {
    local listen accept attempt
    listen=$(unit_values runes-ssh.socket ListenStream)
    accept=$(unit_values runes-ssh.socket Accept)
    if [ "$accept" != yes ] || [ -z "$listen" ]; then
        echo "runes-ssh.socket: ListenStream='$listen' Accept='$accept'"
        return 1
    fi
    plan_sandbox || return 1
    for attempt in $(seq 10); do
        port=$((20000 + RANDOM % 40000))
        [ -z "${host_network:-}" ] || port=${listen##*:}
        launch_listener "$port" "$work/sshd.log" ${host_network:+"/proc/$host_pid/ns/net" "$listen"}
        server_pid=$listener_pid
        if grep -q "^Listening on .*:$port " "$work/sshd.log"; then
            echo "[127.0.0.1]:$port $(in_host cut -d' ' -f1,2 /etc/ssh/ssh_host_ed25519_key.pub)" \
                >"$work/known_hosts"
            player=runes@127.0.0.1
            # The client as a player runs it: this user's settings and agent left out, the
            # host key known.
            client=(ssh -F /dev/null -p "$port" -i "$work/player_key" -o IdentitiesOnly=yes
                    -o BatchMode=yes -o UserKnownHostsFile="$work/known_hosts"
                    -o GlobalKnownHostsFile=/dev/null -o StrictHostKeyChecking=yes)
            return 0
        fi
        stop_units
        grep -qF "Address already in use" "$work/sshd.log" || break
    done
    echo "the socket unit did not start: $(cat "$work/sshd.log")"
    return 1
}

# Ends a listener's sessions first (each sshd would leave its game running), then the listener
# (the socket unit's when no PID is given).
stop_units() {
    local pid=${1:-${server_pid:-}} sessions
    [ -n "$pid" ] || return 0
    sessions=$(descendants_of "$pid")
    [ -z "$sessions" ] || kill $sessions 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$pid" != "${server_pid:-}" ] || server_pid=
}

# Ends everything the host runs; the copy of the machine goes with its last process. Both stops
# succeed whatever they find, for the bench runs them under set -e.
stop_host() {
    stop_units
    [ -n "${host_pid:-}" ] || return 0
    kill "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
    host_pid=
}
