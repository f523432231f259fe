"""A recorded trace as the device (velqo-sim --replay) under the real window, and the
diagnostics bundle from the About box."""

import json
import os
import stat
import subprocess
import zipfile

from e2e import BIN, case, check, check_equal, choose_file, wait_for
from monitor_cases import open_monitor, row_count

COMM = "通讯参数"


def cli(*args):
    """velqo-cli as a user runs it: its exit code and stdout."""
    p = subprocess.run([os.path.join(BIN, "velqo-cli"), *args], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout.strip(), p.stderr


def export_monitor(s, v, win, name):
    """通信监视's 导出… to a file in the case's folder, once every record is in the table."""
    mon, table = open_monitor(v, win)
    wait_for("the chain's records in 通信监视", lambda: row_count(table) > 20, 5)
    path = os.path.join(s.dir, name)
    mon.press("导出…")
    choose_file(v, "导出通信记录", path)
    wait_for("the export's note", lambda: any(t.startswith("已导出") for t in mon.labels()), 5)
    return path


def misses(dev):
    """The requests the replayed trace did not hold, as velqo-sim reported them."""
    return [line for line in dev.errors().splitlines() if "is not in the trace" in line]


def group_number(win):
    win.select_tab(COMM)
    return win.find("组号").text


@case
def replay_window_trace_and_dump_trace(s):
    # The live device with a fault: the handshake's first request loses its reply.
    live = s.device(args=["--drop", "1"], name="live")
    v = s.velqo("--port", live.path)
    win = v.connect(timeout=20)
    group = group_number(win)
    exported = export_monitor(s, v, win, "window.jsonl")
    v.stop()
    code, identify_live, err = cli("--port", live.path, "identify")
    check_equal(code, 0, f"identify on the live device ({err})")
    dump_trace = os.path.join(s.dir, "dump.jsonl")
    code, dump_live, err = cli("--port", live.path, "dump", "--trace", dump_trace)
    check_equal(code, 0, f"dump on the live device ({err})")

    # The window's own export, in recorded order: the same start-up chain, the lost reply too.
    rep = s.device(name="window-replay", replay=exported)
    v2 = s.velqo("--port", rep.path)
    win2 = v2.connect(timeout=20)
    check_equal(group_number(win2), group, "组号 shown from the replayed window trace")
    check_equal(misses(rep), [], "requests of the window's chain the trace did not hold")
    v2.stop()

    # The window's export keyed answers the command line as the device did.
    rep_keyed = s.device(name="window-keyed", args=["--match", "keyed"], replay=exported)
    code, out, err = cli("--port", rep_keyed.path, "identify")
    check_equal((code, out), (0, identify_live), f"identify against the window's trace ({err})")

    # A dump trace of the command line, keyed, answers the window's start-up chain.
    rep_dump = s.device(name="dump-replay", args=["--match", "keyed"], replay=dump_trace)
    v3 = s.velqo("--port", rep_dump.path)
    win3 = v3.connect(timeout=20)
    check_equal(group_number(win3), group, "组号 shown from the replayed dump trace")
    check_equal(misses(rep_dump), [], "requests of the window's chain the dump trace did not hold")
    v3.stop()
    code, out, err = cli("--port", rep_dump.path, "dump")
    check_equal((code, out), (0, dump_live), f"dump against its own trace, keyed ({err})")


@case
def about_box_diagnostics_bundle(s):
    dev, v, win = s.connected(None, COMM)
    # A write, so that a backup exists to be bundled.
    win.press("设置")
    v.dismiss("设置完成", "设置参数完成！", 8)
    backups = os.path.join(os.environ["XDG_DATA_HOME"], "velqo", "backups")
    wait_for("the backup", lambda: os.path.isdir(backups) and os.listdir(backups), 3)
    backup = sorted(os.listdir(backups))[-1]

    win.press("关于")
    about = v.window("关于 RK20/RK60", timeout=5)
    about.press("导出诊断包…")
    path = os.path.join(s.dir, "bundle.zip")
    choose_file(v, "导出诊断包", path)
    v.dismiss("导出诊断包", "已导出诊断包到 " + path, 10)
    check_equal(stat.S_IMODE(os.stat(path).st_mode), 0o600, "the bundle's mode")

    with zipfile.ZipFile(path) as z:
        check_equal(z.testzip(), None, "the first damaged entry")
        names = z.namelist()
        files = {n: z.read(n) for n in names}
    check_equal(names[0], "README.txt", "the first entry")
    for name in ("version.txt", "settings.txt", "traffic.jsonl", "backup/" + backup):
        check(name in names, f"{name} in the bundle {names}")
    readme = files["README.txt"].decode()
    for name in names[1:]:
        check(name in readme, f"the README names {name}")
    check("Nothing was sent anywhere" in readme, "the README says nothing was sent")
    check("in the clear" in readme, "the README says what it holds in the clear")
    check("velqo " in files["version.txt"].decode(), "the version")
    settings = files["settings.txt"].decode()
    check(dev.path in settings, f"the port in use in settings.txt: {settings}")
    check("timing: fast" in settings, "the timing in use")
    # 通信监视's records: the handshake's identity query and the write's request among them.
    records = [json.loads(line) for line in files["traffic.jsonl"].decode().splitlines()]
    check(any(r["decoded"] == "识别查询" for r in records), "the identity query is bundled")
    check(any(r["kind"] == "param-write" and r["dir"] == "tx" for r in records),
          "the write is bundled")
    with open(os.path.join(backups, backup), "rb") as f:
        check_equal(files["backup/" + backup], f.read(), "the bundled backup")
    if "系统配置.ini" in names:
        check(len(files["系统配置.ini"]) > 0, "the settings file bundled")
    else:
        check("系统配置.ini: not included" in readme, "the README says why the settings file "
              "is not there")
