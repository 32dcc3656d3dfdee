# Independent reference for the filtered resamplers (codes 1 to 4), written from the kernel
# formulas: every single-precision operation is emulated by rounding its double result to float.
import struct, math
def f(x): return struct.unpack('f', struct.pack('f', x))[0]
N = 9999
def stretch(sw, sh, dw, dh):
    rx = f(f(max(sw-1,1)) / f(max(dw-1,1)))
    ry = f(f(max(sh-1,1)) / f(max(dh-1,1)))
    r = f(max(rx, ry) * f(0.9))
    return 1.0 if r < 1 else min(r, 2.0)
def table(code, sw, sh, dw, dh, dbl=False):
    K = [0.0]*10000
    if code == 1:
        h = stretch(sw, sh, dw, dh); inv = f(1.0/h)
        for i in range(10000):
            d = f(f(f(i)*2.0)/9999.0) if not dbl else f(i*2.0/9999.0)
            K[i] = f(f(1 - f(min(max(d,0),h)/h)) * inv)
    elif code == 2:
        for i in range(10000):
            c = f(f(i+i)/9999.0)
            if c <= 1: v = f(f(f(f(f(1.5*c) - 2.5) * c) * c) + 1)
            elif c <= 2: v = f(f(f(f(f(f(-0.5*c) + 2.5) * c) - 4) * c) + 2)
            else: v = 0.0
            K[i] = v
    elif code in (3, 4):
        m = stretch(sw, sh, dw, dh) if code == 3 else 1.0
        inv = f(1.0/m)
        for i in range(10000):
            w = f(f(f(i)*4.0)/9999.0)
            x = f(min(max(w,0),m)/m)
            if x == 0: v = 1.0
            else: v = f((2*math.sin(3.141592654*x))*math.sin(x*1.570796327)/((x*9.869604403666765)*x))
            K[i] = f(v*inv)
    return K
def weights(K, taps, fr, dists):
    mult = 0.5 if taps == 4 else 0.25
    raw = []
    for d in dists:
        idx = min(int(f(f(d*mult)*9999.0)), N)
        raw.append(K[idx])
    s = 0.0
    for k, w in enumerate(raw): s = raw[0] if k == 0 else f(s + w)
    q = f(1.0/s)
    return [f(w*q) for w in raw]
def reflect(r, n):
    if r < 0: r = -r
    elif r > n-1: r = 2*n-2-r
    return min(max(r, 0), n-1)
def trunc_f(x): return int(x)  # toward zero
def resample(src, sw, sh, p, dw, dh, code, maxv, K=None, rs=None, rd=None, dleft=0, dtop=0, dright=None, dbottom=None):
    """src: list of rows of length sw*p (source bounds 0,0,sw,sh). rs/rd: rect sizes used for scale (default sw,sh / dw,dh).
    Returns rows of the destination bounds (dleft..dright, dtop..dbottom)."""
    rsw, rsh = rs if rs else (sw, sh)
    rdw, rdh = rd if rd else (dw, dh)
    if dright is None: dright = dw
    if dbottom is None: dbottom = dh
    sx = rsw / rdw; sy = rsh / rdh
    if K is None: K = table(code, rsw, rsh, rdw, rdh)
    taps = 4 if code in (1, 2) else 8
    half = taps//2 - 1
    out = []
    for y in range(dtop, dbottom):
        Y = f(y*sy); u = trunc_f(Y)
        vd = [abs(f(Y - f(u + o))) for o in range(-half, taps-half)]
        g = weights(K, taps, None, vd)
        rowsvals = []
        for o in range(-half, taps-half):
            r = reflect(u + o, sh)
            hrow = []
            for x in range(dleft, dright):
                X = f(x*sx); t = trunc_f(X); fr = f(X - t)
                hd = [abs(f(fr - o2)) for o2 in range(-half, taps-half)]
                w = weights(K, taps, fr, hd)
                for s in range(p):
                    acc = None
                    for k, o2 in enumerate(range(-half, taps-half)):
                        c = reflect(t + o2, sw)
                        prod = f(float(src[r][c*p+s]) * w[k])
                        acc = prod if acc is None else f(acc + prod)
                    hrow.append(acc)
            rowsvals.append(hrow)
        orow = []
        for e in range(len(rowsvals[0])):
            acc = None
            for k in range(taps):
                prod = f(rowsvals[k][e]*g[k]); acc = prod if acc is None else f(acc + prod)
            v = int(acc) if acc > -1 else 0
            if acc >= maxv: v = maxv
            if v < 0: v = 0
            orow.append(v)
        out.append(orow)
    return out
