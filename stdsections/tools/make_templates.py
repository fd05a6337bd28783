#!/usr/bin/env python3
"""Writes the section templates of data/Templates/V2 from outline paths.

Each symmetric shape is given by the path of one quarter (or half) of its
boundary in the first quadrant; the other quarters follow by mirroring, with
the order and direction of their curves arranged so that the whole boundary
is one counterclockwise loop whose curves follow each other end to start.
Coordinates are expressions of the template's inputs; angles are numbers.
"""
import math
import os
import sys
from xml.sax.saxutils import quoteattr

PI = math.pi


def pt(x, y, sx=1, sy=1):
    fx = f"({x})" if sx == 1 else f"-({x})"
    fy = f"({y})" if sy == 1 else f"-({y})"
    return f"X*{fx} + Y*{fy}"


def mirror_angle(a, sx, sy):
    return math.atan2(sy * math.sin(a), sx * math.cos(a))


def emit(path, sx=1, sy=1, reverse=False):
    """Statements of a path mirrored by (sx, sy), optionally reversed.

    A path is a list of ('line', (x1, y1), (x2, y2)) traversed from the first
    point to the second, and ('arc', (cx, cy), r, a_from, a_to) traversed from
    angle a_from to a_to (a_to < a_from: clockwise)."""
    out = []
    items = list(path)
    if reverse:
        items = items[::-1]
    for item in items:
        if item[0] == 'line':
            p, q = item[1], item[2]
            if reverse:
                p, q = q, p
            out.append(f'<line startPoint={quoteattr(pt(*p, sx, sy))} endPoint={quoteattr(pt(*q, sx, sy))}/>')
        else:
            _, c, r, a0, a1 = item
            if reverse:
                a0, a1 = a1, a0
            sweep = (a1 - a0) * sx * sy
            start = mirror_angle(a0, sx, sy)
            end = start + sweep
            inverse = sweep < 0
            lo, hi = (end, start) if inverse else (start, end)
            attrs = f'center={quoteattr(pt(*c, sx, sy))} radius={quoteattr(r)} startAngle="{lo!r}" endAngle="{hi!r}"'
            if inverse:
                attrs += ' inverse="true"'
            out.append(f'<arc {attrs}/>')
    return out


def template(type_, inputs, declarations, statements, comment):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<!-- {comment} -->',
             f'<section type={quoteattr(type_)}>', '  <input>']
    for name, caption, desc, default in inputs:
        lines.append(f'    <real name={quoteattr(name)} caption={quoteattr(caption)} desc={quoteattr(desc)} defaultValue="{default}"/>')
    lines += ['  </input>', '  <composition>',
              '    <point name="X" valueString="1,0"/>', '    <point name="Y" valueString="0,1"/>']
    for name, value in declarations:
        lines.append(f'    <real name={quoteattr(name)} value={quoteattr(value)}/>')
    lines += ['    ' + s for s in statements]
    lines += ['  </composition>', '</section>', '']
    return '\n'.join(lines)


def sloped_flange_quarter(slope, web_face, tip, x0):
    """Quarter of an I-beam or channel with flange faces of the given slope:
    from the web face at y = 0 up to the top edge above the web back."""
    alpha = math.atan(1 / slope)
    root = [('line', (web_face, '0'), (web_face, 'ry')),
            ('arc', ('rx', 'ry'), 'r', PI, PI / 2 + alpha),
            ('line', ('rx - r*ss', 'ry + r*sc'), ('tx + r1*ss', 'ty - r1*sc')),
            ('arc', ('tx', 'ty'), 'r1', alpha - PI / 2, 0.0),
            ('line', (tip, 'ty'), (tip, 'hh'))]
    return root, alpha


def sloped_declarations(slope, web_face, tip, x0):
    n = math.sqrt(slope * slope + 1)
    return [('hh', 'h/2'), ('sc', repr(slope / n)), ('ss', repr(1 / n)),
            ('x0', x0), ('y0', 'hh - t'),
            ('rx', f'{web_face} + r'), ('lam', f'({web_face} + r - x0 - r*ss)/sc'),
            ('ry', 'y0 + lam*ss - r*sc'),
            ('tx', f'{tip} - r1'), ('mu', f'({tip} - r1 - x0 + r1*ss)/sc'),
            ('ty', 'y0 + mu*ss + r1*sc')]


MM = ' (mm)'


def i_beam():
    quarter, _ = sloped_flange_quarter(6, 'w', 'hb', None)
    quarter = quarter + [('line', ('hb', 'hh'), ('0', 'hh'))]
    decl = [('w', 'tw/2'), ('hb', 'b/2')] + sloped_declarations(6, 'w', 'hb', '(b + tw)/4')
    st = emit(quarter, 1, -1, True) + emit(quarter) + emit(quarter, -1, 1, True) + emit(quarter, -1, -1)
    inputs = [('h', '截面高度 h', '截面高度 h' + MM, 200), ('b', '翼缘宽度 b', '翼缘宽度 b' + MM, 100),
              ('tw', '腹板厚度 d', '腹板厚度 d' + MM, 7), ('t', '翼缘平均厚度 t', '翼缘平均厚度 t，在翼缘内侧中点处量取' + MM, 11.4),
              ('r', '内圆弧半径 r', '内圆弧半径 r' + MM, 9), ('r1', '边端圆弧半径 r1', '边端圆弧半径 r1' + MM, 4.5)]
    return template('工字钢', inputs, decl, st, '热轧工字钢：翼缘内侧斜度 1:6，原点在截面中心')


def channel():
    quarter, _ = sloped_flange_quarter(10, 'tw', 'b', None)
    quarter = quarter + [('line', ('b', 'hh'), ('0', 'hh'))]
    decl = sloped_declarations(10, 'tw', 'b', '(b + tw)/2')
    st = emit(quarter) + [f'<line startPoint={quoteattr(pt("0", "hh"))} endPoint={quoteattr(pt("0", "-hh"))}/>'] \
        + emit(quarter, 1, -1, True)
    inputs = [('h', '截面高度 h', '截面高度 h' + MM, 200), ('b', '翼缘宽度 b', '翼缘宽度 b' + MM, 73),
              ('tw', '腹板厚度 d', '腹板厚度 d' + MM, 7), ('t', '翼缘平均厚度 t', '翼缘平均厚度 t，在翼缘内侧中点处量取' + MM, 11),
              ('r', '内圆弧半径 r', '内圆弧半径 r' + MM, 11), ('r1', '边端圆弧半径 r1', '边端圆弧半径 r1' + MM, 5.5)]
    return template('槽钢', inputs, decl, st, '热轧槽钢：翼缘内侧斜度 1:10，原点在腹板背面中点')


def angle():
    path = [('line', ('0', '0'), ('b2', '0')),
            ('line', ('b2', '0'), ('b2', 't - r1')),
            ('arc', ('b2 - r1', 't - r1'), 'r1', 0.0, PI / 2),
            ('line', ('b2 - r1', 't'), ('t + r', 't')),
            ('arc', ('t + r', 't + r'), 'r', 1.5 * PI, PI),
            ('line', ('t', 't + r'), ('t', 'b1 - r1')),
            ('arc', ('t - r1', 'b1 - r1'), 'r1', 0.0, PI / 2),
            ('line', ('t - r1', 'b1'), ('0', 'b1')),
            ('line', ('0', 'b1'), ('0', '0'))]
    inputs = [('b1', '长边宽度 B', '长边宽度 B，竖直放置' + MM, 50), ('b2', '短边宽度 b', '短边宽度 b，水平放置' + MM, 50),
              ('t', '边厚度 d', '边厚度 d' + MM, 5), ('r', '内圆弧半径 r', '内圆弧半径 r' + MM, 5.5),
              ('r1', '边端圆弧半径 r1', '边端圆弧半径 r1' + MM, 1.67)]
    return template('角钢', inputs, [], emit(path), '热轧等边及不等边角钢：原点在肢背交点，长边竖直')


def rolled_h():
    quarter = [('line', ('w', '0'), ('w', 'hh - t - r')),
               ('arc', ('w + r', 'hh - t - r'), 'r', PI, PI / 2),
               ('line', ('w + r', 'hh - t'), ('hb', 'hh - t')),
               ('line', ('hb', 'hh - t'), ('hb', 'hh')),
               ('line', ('hb', 'hh'), ('0', 'hh'))]
    decl = [('w', 'tw/2'), ('hb', 'b/2'), ('hh', 'h/2')]
    st = emit(quarter, 1, -1, True) + emit(quarter) + emit(quarter, -1, 1, True) + emit(quarter, -1, -1)
    inputs = [('h', '截面高度 H', '截面高度 H' + MM, 200), ('b', '翼缘宽度 B', '翼缘宽度 B' + MM, 200),
              ('tw', '腹板厚度 t1', '腹板厚度 t1' + MM, 8), ('t', '翼缘厚度 t2', '翼缘厚度 t2' + MM, 12),
              ('r', '圆角半径 r', '圆角半径 r' + MM, 13)]
    return template('热轧H型钢', inputs, decl, st, '热轧H型钢：原点在截面中心')


def rolled_t():
    half = [('line', ('0', '0'), ('w', '0')),
            ('line', ('w', '0'), ('w', 'h - t - r')),
            ('arc', ('w + r', 'h - t - r'), 'r', PI, PI / 2),
            ('line', ('w + r', 'h - t'), ('hb', 'h - t')),
            ('line', ('hb', 'h - t'), ('hb', 'h')),
            ('line', ('hb', 'h'), ('0', 'h'))]
    decl = [('w', 'tw/2'), ('hb', 'b/2')]
    st = emit(half) + emit(half, -1, 1, True)
    inputs = [('h', '截面高度 h', '截面高度 h' + MM, 100), ('b', '翼缘宽度 B', '翼缘宽度 B' + MM, 200),
              ('tw', '腹板厚度 t1', '腹板厚度 t1' + MM, 8), ('t', '翼缘厚度 t2', '翼缘厚度 t2' + MM, 12),
              ('r', '圆角半径 r', '圆角半径 r' + MM, 13)]
    return template('热轧T型钢', inputs, decl, st, '热轧T型钢：翼缘在上，原点在腹板底边中点')


def pipe():
    st = ['<circle center="X*0 + Y*0" radius="d/2"/>',
          '<circle center="X*0 + Y*0" radius="d/2 - t" inverse="true"/>']
    inputs = [('d', '外径 D', '外径 D' + MM, 89), ('t', '壁厚 t', '壁厚 t' + MM, 4)]
    return template('圆管', inputs, [], st, '圆管：原点在圆心，内圆反向为孔')


def rect_lines(x0, y0, x1, y1, clockwise=False):
    pts = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    if clockwise:
        pts = pts[::-1]
    return [f'<line startPoint={quoteattr(pt(*pts[i]))} endPoint={quoteattr(pt(*pts[(i + 1) % 4]))}/>'
            for i in range(4)]


def rectangle():
    inputs = [('b', '宽度 b', '截面宽度 b' + MM, 100), ('h', '高度 h', '截面高度 h' + MM, 200)]
    return template('矩形', inputs, [], rect_lines('-b/2', '-h/2', 'b/2', 'h/2'), '矩形截面：原点在截面中心')


def round_bar():
    inputs = [('d', '直径 d', '直径 d' + MM, 20)]
    return template('圆钢', inputs, [], ['<circle center="X*0 + Y*0" radius="d/2"/>'], '圆钢：原点在圆心')


def rect_tube():
    inputs = [('h', '高度 H', '截面高度 H' + MM, 200), ('b', '宽度 B', '截面宽度 B' + MM, 100),
              ('t', '壁厚 t', '壁厚 t' + MM, 6)]
    st = rect_lines('-b/2', '-h/2', 'b/2', 'h/2') + rect_lines('-b/2 + t', '-h/2 + t', 'b/2 - t', 'h/2 - t', True)
    return template('矩形管', inputs, [], st, '矩形管（直角）：原点在截面中心，内框顺时针为孔')


def welded_h():
    pts = [('0', '-hh'), ('hb', '-hh'), ('hb', '-hh + t'), ('w', '-hh + t'), ('w', 'hh - t'), ('hb', 'hh - t'),
           ('hb', 'hh'), ('-hb', 'hh'), ('-hb', 'hh - t'), ('-w', 'hh - t'), ('-w', '-hh + t'), ('-hb', '-hh + t'),
           ('-hb', '-hh')]
    st = [f'<line startPoint={quoteattr(pt(*pts[i]))} endPoint={quoteattr(pt(*pts[(i + 1) % len(pts)]))}/>'
          for i in range(len(pts))]
    inputs = [('h', '截面高度 H', '截面高度 H' + MM, 400), ('b', '翼缘宽度 B', '翼缘宽度 B' + MM, 200),
              ('tw', '腹板厚度 tw', '腹板厚度 tw' + MM, 8), ('t', '翼缘厚度 t', '翼缘厚度 t' + MM, 12)]
    return template('焊接H型钢', inputs, [('w', 'tw/2'), ('hb', 'b/2'), ('hh', 'h/2')], st,
                    '焊接H型钢（等翼缘）：原点在截面中心')


FILES = {'IBeam.xml': i_beam, 'Channel.xml': channel, 'Angle.xml': angle, 'RolledH.xml': rolled_h,
         'RolledT.xml': rolled_t, 'Pipe.xml': pipe, 'Rectangle.xml': rectangle, 'RoundBar.xml': round_bar,
         'RectTube.xml': rect_tube, 'WeldedH.xml': welded_h}

if __name__ == '__main__':
    folder = sys.argv[1]
    for name, make in FILES.items():
        with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
            f.write(make())
