#!/usr/bin/python3
"""Writes gnuplot scripts without a terminal; the jobs choose emf, fig or postscript.

The plots are the ones real users make: lines of width 1-4, point marks, filled
curves, pattern-filled boxes, labels at angles, pm3d surfaces and curves of 2,000
to 100,000 samples. gnuplot's rand() is seeded in each script, so output is stable.
"""
import sys
from pathlib import Path


def line_plots():
    for width in (1, 2, 3, 4):
        yield f"lines-lw{width}", (
            f"set samples 400\nset grid\nset key outside\n"
            f"plot for [k=1:6] sin(x*k/2)/k*3 + k with lines lw {width} dt k title sprintf('k=%d', k)\n"
        )
        yield f"points-lw{width}", (
            f"set samples 120\nset pointsize {width * 0.6}\n"
            f"plot for [k=1:14] cos(x+k)*k with points pt k lw {width} title sprintf('pt %d', k)\n"
        )
        yield f"linespoints-lw{width}", (
            f"set samples 60\nplot for [k=1:8] besj0(x+k)*k with linespoints pt k+3 ps 1.5 lw {width}\n"
        )
        yield f"filledcurves-lw{width}", (
            f"set samples 500\nset style fill transparent solid 0.4 border\n"
            f"plot sin(x) with filledcurves y1=0 lw {width}, cos(x)*0.8 with filledcurves above y1=0.2 lw {width}, "
            f"'+' using 1:(sin($1)-0.5):(cos($1)+0.5) with filledcurves lw {width}\n"
        )
        yield f"pattern-boxes-lw{width}", (
            f"set style fill pattern border\nset boxwidth 0.8\nset xrange [-1:10]\n"
            f"plot for [p=0:9] '+' using (p):(p+1+sin(p)):(p) with boxes fs pattern p lw {width} notitle\n"
        )
        for samples in (2000, 20000, 100000):
            yield f"curve-{samples}-lw{width}", (
                f"set samples {samples}\nset xrange [0:50]\n"
                f"plot sin(x*x/7)*exp(-x/40) with lines lw {width}, cos(x*3)*0.5 with lines lw {width} dt 2\n"
            )


def other_plots():
    yield "text-labels", (
        "set title 'Vantor {/Symbol a}^2 plot' font ',18'\nset xlabel 'x axis' rotate by 15\n"
        "set ylabel 'y axis'\n"
        "do for [k=0:11] { set label k+1 sprintf('label %d °', k*30) at k-6, sin(k) rotate by k*30 font sprintf(',%d', 6+k*2) }\n"
        "plot sin(x) notitle\n"
    )
    yield "random-points", (
        "r = rand(42)\nset samples 5000\nplot '+' using (rand(0)*10):(rand(0)*10) with points pt 7 ps 0.3 notitle\n"
    )
    yield "random-walk", (
        "r = rand(7)\ny = 0\nset samples 20000\n"
        "plot '+' using 1:(y = y + rand(0) - 0.5) with lines lw 2 notitle\n"
    )
    yield "pm3d-surface", (
        "set pm3d\nset isosamples 60\nset samples 60\nsplot sin(x)*cos(y) with pm3d notitle\n"
    )
    yield "pm3d-map", (
        "set pm3d map\nset isosamples 80\nset samples 80\nsplot sin(x*y/4) notitle\n"
    )
    yield "histogram", (
        "set style data histograms\nset style histogram cluster gap 1\nset style fill solid 0.6 border -1\n"
        "plot for [k=1:4] '+' using (sin($1*k)+1.2) title sprintf('s%d', k)\n"
    )
    yield "polar", (
        "set polar\nset samples 3000\nset size square\nplot 1+0.5*cos(7*t) lw 2, 0.3+t/20 lw 3\n"
    )
    yield "vectors", (
        "set samples 30\nset isosamples 30\n"
        "plot '++' using 1:2:(cos($2)/3):(sin($1)/3) with vectors head filled lw 1 notitle\n"
    )
    yield "errorbars", (
        "r = rand(3)\nset samples 80\n"
        "plot '+' using 1:(sin($1)):(rand(0)*0.3) with yerrorbars pt 6 lw 2, '' using 1:(cos($1)) with steps lw 3\n"
    )
    yield "circles-ellipses", (
        "r = rand(11)\nset samples 200\nset style fill transparent solid 0.3\n"
        "plot '+' using (rand(0)*10):(rand(0)*10):(rand(0)*0.6) with circles notitle, "
        "'+' using (rand(0)*10):(rand(0)*10):(rand(0)):(rand(0)*0.5):(rand(0)*180) with ellipses notitle\n"
    )


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, script in (*line_plots(), *other_plots()):
        (out / f"{name}.gp").write_text(script, encoding="utf-8")


if __name__ == "__main__":
    main()
