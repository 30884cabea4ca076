#!/usr/bin/env bash
# The TLS rows of the side-by-side benchmark: Quorvel and omniORB's C++
# client (its SSL transport linked into sbs_omniorb_tls_probe only) against
# one throwaway omniNames serving TLS on a free loopback port, with
# certificates made here by OpenSSL (a CA, the server's for 127.0.0.1;
# no client certificate asked for). Each client in probe processes of its
# own, interleaved: resolve calls/s on a warm connection at 1 and 16
# threads, and the first call (connect, handshake, narrow, resolve) of a
# fresh process, median of 7. A client whose probe fails is named with its
# error in place of its figures. Usage: bench/tls_rows.sh BUILD_DIR [--quick]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: bench/tls_rows.sh BUILD_DIR [--quick]}
slice_ms=250
first_runs=7
if [[ "${2:-}" == "--quick" ]]; then
    slice_ms=50
    first_runs=3
fi
probes="$build/bench/side_by_side"
cli="$build/naming/cli/quorvel-cli"
ssl_library=$(ldconfig -p | awk '/libomnisslTP4\.so\.[0-9]+ /{print $NF; exit}')
if [[ -z "$ssl_library" || ! -x "$probes/sbs_omniorb_tls_probe" ]]; then
    echo "TLS rows: omniORB's SSL transport (libomnisslTP4) or its probe is missing: not run"
    exit 0
fi

# shellcheck source=scripts/process-helpers.sh
source scripts/process-helpers.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench-tls-XXXXXX")
server_pid=""
# shellcheck disable=SC2317  # the EXIT trap
clean_up() {
    stop_process "$server_pid"
    rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The certificates: RSA 2048, the server's naming 127.0.0.1.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=quorvel bench CA" \
    -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >"$work/san.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
    -CAcreateserial -days 2 -extfile "$work/san.ext" -out "$work/server.pem" 2>/dev/null
cat "$work/server.key" "$work/server.pem" >"$work/server-key-and-cert.pem"

# omniNames with an SSL endpoint for the rows and a TCP one to fill it.
free_port() {
    local candidate
    for _ in {1..50}; do
        candidate=$((20000 + RANDOM % 30000))
        if ! listening 127.0.0.1 "$candidate"; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}
tcp_port=$(free_port)
ssl_port=$(free_port)
mkdir -p "$work/data"
LD_PRELOAD="$ssl_library" omniNames -start "$tcp_port" -always -datadir "$work/data" \
    -errlog "$work/errors" -ORBendPoint "giop:tcp:127.0.0.1:$tcp_port" \
    -ORBendPoint "giop:ssl:127.0.0.1:$ssl_port" -ORBsslCAFile "$work/ca.pem" \
    -ORBsslKeyFile "$work/server-key-and-cert.pem" -ORBsslKeyPassword unused \
    -ORBsslVerifyMode none >"$work/omniNames.out" 2>&1 &
server_pid=$!
if ! await_listening "$server_pid" "$ssl_port"; then
    echo "TLS rows: omniNames did not start with TLS" >&2
    cat "$work/omniNames.out" "$work/errors" >&2 2>/dev/null || true
    exit 1
fi
for t in $(seq 0 15); do
    "$cli" --ns "127.0.0.1:$tcp_port" bind-new-context "tls$t" >/dev/null
done
url="corbaloc:ssliop:1.2@127.0.0.1:$ssl_port/NameService"
export QUORVEL_TLS_CA="$work/ca.pem"

# calls/s of probe at threads, or "failed: <error>".
calls_per_second() {
    local probe=$1 threads=$2 out
    if ! out=$(timeout 60 "$probes/$probe" threads "$url" tls "$threads" "$slice_ms" 2>&1); then
        echo "failed: $(echo "$out" | tail -1)"
        return
    fi
    local calls wall errors first_error
    read -r calls wall _ errors <<<"$(echo "$out" | head -1)"
    first_error=$(echo "$out" | sed -n 2p)
    if [[ "$errors" != 0 ]]; then
        echo "failed: $errors errors, $first_error"
        return
    fi
    awk -v c="$calls" -v w="$wall" 'BEGIN { printf "%.0f", c / (w / 1e9) }'
}

# A figure, or "failed" for the table (the error goes below it).
cell() {
    if [[ "$1" == failed* ]]; then echo "failed"; else echo "$1"; fi
}

# The median of the first-call times of runs fresh processes, in ms.
first_call_ms() {
    local probe=$1 out times=()
    for _ in $(seq "$first_runs"); do
        if ! out=$(timeout 60 "$probes/$probe" first "$url" tls0 2>&1); then
            echo "failed: $(echo "$out" | tail -1)"
            return
        fi
        times+=("$out")
    done
    printf '%s\n' "${times[@]}" | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.2f", v[int((NR + 1) / 2)] / 1e6 }'
}

ratio() {
    if [[ "$1" =~ ^[0-9.]+$ && "$2" =~ ^[0-9.]+$ ]]; then
        awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
    else
        echo "n/a"
    fi
}

echo "TLS against omniNames (SSL on 127.0.0.1:$ssl_port, the server verified by the CA):"
printf '%-44s %14s %14s %8s\n' "row" "Quorvel" "omniORB" "ratio"
for threads in 1 16; do
    ours=$(calls_per_second sbs_quorvel_probe "$threads")
    theirs=$(calls_per_second sbs_omniorb_tls_probe "$threads")
    printf '%-44s %14s %14s %8s\n' "resolve calls/s, warm, $threads thread(s)" \
        "$(cell "$ours")" "$(cell "$theirs")" "$(ratio "$ours" "$theirs")"
    [[ "$ours" == failed* ]] && echo "  Quorvel: $ours"
    [[ "$theirs" == failed* ]] && echo "  omniORB: $theirs"
done
ours=$(first_call_ms sbs_quorvel_probe)
theirs=$(first_call_ms sbs_omniorb_tls_probe)
printf '%-44s %14s %14s %8s\n' "first call ms (connect, handshake, resolve)" "$(cell "$ours")" \
    "$(cell "$theirs")" "$(ratio "$theirs" "$ours")"
[[ "$ours" == failed* ]] && echo "  Quorvel: $ours"
[[ "$theirs" == failed* ]] && echo "  omniORB: $theirs"
echo "(calls/s ratio Quorvel/omniORB: above 1.0 Quorvel is faster; first call omniORB/Quorvel:"
echo " above 1.0 Quorvel is faster)"
