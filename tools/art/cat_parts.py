#!/usr/bin/env python3
"""Writes the cat's part drawings, content/art/sprites/CatFront.<part>.svg and
CatBack.<part>.svg, and the companion's, BeanFront.<part>.svg and
BeanBack.<part>.svg, from the shapes and colours below. The part names are
the sprite ids of the cats' facing catalogues (content/Data/Cats/Display/);
the game finds a part's drawing by "CatFront." or "CatBack." and its id, and a
right-facing rig takes the other side's drawing of a left/right pair. The
companion's part names are the sprite ids of its two catalogues
(content/Data/SableBean/).

The drawings are ordinary sources of the art build once written: edit the
shapes or colours here and run this script again (python3 tools/art/cat_parts.py),
or edit a drawing by hand when it is to differ from its siblings.

Sizes are in pixels of the 1x picture, 64 to a world unit; every part is drawn
about its own centre, which the catalogue places on the rig."""

import os

INK = "#2b2233"
CREAM = "#fff8ec"
PAPER = "#f6ebd9"
PINK = "#f2a7b8"
ROSE = "#d94f6b"
SUN = "#f4c04e"
ORANGE = "#e9804d"
GREY = "#8c8f99"
SLATE = "#4a4f5c"
SKY = "#5aa9e6"
TEAL = "#3fb8a8"
GREEN = "#6faf5b"
LIME = "#a6d36a"
PURPLE = "#8a5bb8"
NAVY = "#2f5d8c"

# The coats by body code: main colour, the paler patch, the stripes (none for
# a plain coat).
COATS = {
    "0": ("white", CREAM, PAPER, None),
    "1": ("ginger", ORANGE, PAPER, None),
    "2": ("grey tabby", GREY, PAPER, SLATE),
}

STROKE = f'stroke="{INK}" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"'

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "art", "sprites")


def svg(name, w, h, comment, body):
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f"  <!-- {comment} -->\n" + "".join(f"  {line}\n" for line in body) + "</svg>\n")
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


def mirrored(w, lines):
    return [f'<g transform="translate({w} 0) scale(-1 1)">'] + ["  " + l for l in lines] + ["</g>"]


def coat_parts(view):
    front = view == "Front"
    for code, (coat, main, patch, stripe) in COATS.items():
        # Body: a round loaf; the front shows the pale chest.
        lines = [f'<ellipse cx="17" cy="15" rx="14" ry="12" fill="{main}" {STROKE}/>']
        if front:
            lines.append(f'<ellipse cx="17" cy="17" rx="7" ry="7.5" fill="{patch}"/>')
        if stripe:
            lines += [f'<path d="M6 {y} Q9 {y - 2} 11 {y}" fill="none" stroke="{stripe}" stroke-width="2" stroke-linecap="round"/>'
                      for y in (11, 17)]
            lines += [f'<path d="M23 {y} Q25 {y - 2} 28 {y}" fill="none" stroke="{stripe}" stroke-width="2" stroke-linecap="round"/>'
                      for y in (11, 17)]
            if not front:
                lines.append(f'<path d="M17 5 L17 24" stroke="{stripe}" stroke-width="2.5" stroke-linecap="round"/>')
        svg(f"Cat{view}.B{code}", 34, 30, f"the {coat} cat's body, seen from the {view.lower()}", lines)

        # Head: wide and round; the front has a pale muzzle.
        lines = [f'<ellipse cx="18" cy="15" rx="15.5" ry="12.5" fill="{main}" {STROKE}/>']
        if front:
            lines.append(f'<ellipse cx="18" cy="20" rx="7" ry="4.5" fill="{patch}"/>')
        if stripe:
            lines += [f'<path d="M{x} 4.5 L{x} 9" stroke="{stripe}" stroke-width="2" stroke-linecap="round"/>'
                      for x in (14, 18, 22)]
        svg(f"Cat{view}.B-HEAD{code}", 36, 30, f"the {coat} cat's head, seen from the {view.lower()}", lines)

        # Ears: the left one leans out to the left; the right is its mirror.
        ear = [f'<path d="M11 13 L3 2 L2 13 Z" fill="{main}" {STROKE}/>']
        if front:
            ear.append(f'<path d="M9 12 L4 5.5 L4 12 Z" fill="{PINK}"/>')
        svg(f"Cat{view}.B-E{code}_L", 13, 15, f"the {coat} cat's left ear, from the {view.lower()}", ear)
        svg(f"Cat{view}.B-E{code}_R", 13, 15, f"the {coat} cat's right ear, from the {view.lower()}", mirrored(13, ear))

        # Arms hanging at the sides.
        arm = [f'<ellipse cx="6" cy="7" rx="4" ry="5.5" fill="{main}" {STROKE}/>']
        svg(f"Cat{view}.B-H{code}_L", 12, 14, f"the {coat} cat's left arm", arm)
        svg(f"Cat{view}.B-H{code}_R", 12, 14, f"the {coat} cat's right arm", mirrored(12, arm))

        # Front paws with their toes.
        paw = [f'<ellipse cx="6" cy="5" rx="5" ry="3.5" fill="{main}" {STROKE}/>',
               f'<path d="M4.5 3.5 L4.5 6 M7.5 3.5 L7.5 6" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>']
        svg(f"Cat{view}.B-FH{code}_L", 12, 10, f"the {coat} cat's left front paw", paw)
        svg(f"Cat{view}.B-FH{code}_R", 12, 10, f"the {coat} cat's right front paw", mirrored(12, paw))

        # Hind feet, under the body.
        foot = [f'<ellipse cx="7" cy="5" rx="6" ry="4" fill="{main}" {STROKE}/>']
        svg(f"Cat{view}.B-L{code}_L", 14, 10, f"the {coat} cat's left foot", foot)
        svg(f"Cat{view}.B-L{code}_R", 14, 10, f"the {coat} cat's right foot", mirrored(14, foot))

        # The tail stands up at the side, the same to either side.
        tail = [f'<path d="M7 27 C3 19 11 13 7 4" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>',
                f'<path d="M7 27 C3 19 11 13 7 4" fill="none" stroke="{main}" stroke-width="5" stroke-linecap="round"/>']
        if stripe:
            tail += [f'<path d="M{x0} {y} L{x1} {y}" stroke="{stripe}" stroke-width="2" stroke-linecap="round"/>'
                     for x0, x1, y in ((5, 9, 11), (5, 9, 18))]
        svg(f"Cat{view}.T{code}", 14, 30, f"the {coat} cat's tail", tail)
        # Its tip: pale on a coloured coat.
        tip = main if code == "0" else patch
        svg(f"Cat{view}.TA{code}", 10, 10, f"the tip of the {coat} cat's tail",
            [f'<circle cx="5" cy="5" r="3.2" fill="{tip}" {STROKE}/>'])


def face_parts():
    # Eyes, sitting on the head's upper half.
    def pair(draw):
        return draw(6) + draw(18)
    svg("CatFront.E0", 24, 10, "round eyes",
        pair(lambda x: [f'<circle cx="{x}" cy="5" r="3" fill="{INK}"/>', f'<circle cx="{x + 1}" cy="4" r="1" fill="{CREAM}"/>']))
    svg("CatFront.E1", 24, 10, "happy, closed eyes",
        pair(lambda x: [f'<path d="M{x - 3} 6 Q{x} 2 {x + 3} 6" fill="none" {STROKE}/>']))
    svg("CatFront.E2", 24, 12, "big sparkling eyes",
        pair(lambda x: [f'<ellipse cx="{x}" cy="6" rx="3.5" ry="4.2" fill="{NAVY}" stroke="{INK}" stroke-width="1"/>',
                        f'<circle cx="{x + 1.2}" cy="4.5" r="1.3" fill="{CREAM}"/>',
                        f'<circle cx="{x - 1}" cy="7.5" r="0.6" fill="{CREAM}"/>']))
    svg("CatFront.E3", 28, 10, "a visor over the eyes",
        [f'<rect x="2" y="2" width="24" height="6" rx="3" fill="{TEAL}" {STROKE}/>',
         f'<path d="M6 4 L12 4" stroke="{CREAM}" stroke-width="1.5" stroke-linecap="round"/>'])
    svg("CatFront.E-FA3", 30, 12, "the visor's frame across the face",
        [f'<rect x="1" y="3" width="28" height="6" rx="3" fill="none" stroke="{SLATE}" stroke-width="1.5"/>'])
    # Mouths, with the nose above them.
    nose = f'<path d="M6 1.5 L10 1.5 L8 4 Z" fill="{PINK}" stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>'
    svg("CatFront.M0", 16, 9, "a small smile", [nose, f'<path d="M4 5 Q6 8 8 5 Q10 8 12 5" fill="none" stroke="{INK}" stroke-width="1.5" stroke-linecap="round"/>'])
    svg("CatFront.M1", 16, 10, "an open, surprised mouth", [nose, f'<ellipse cx="8" cy="7" rx="2.5" ry="2.2" fill="{ROSE}" stroke="{INK}" stroke-width="1"/>'])
    svg("CatFront.M2", 16, 11, "a tongue poking out",
        [nose, f'<path d="M4 5 Q8 7 12 5" fill="none" stroke="{INK}" stroke-width="1.5" stroke-linecap="round"/>',
         f'<path d="M7 6 L7 9 Q8 10.5 9 9 L9 6" fill="{PINK}" stroke="{INK}" stroke-width="1"/>'])
    # Face marks over the head.
    svg("CatFront.FA0", 36, 14, "rosy cheeks",
        [f'<ellipse cx="6" cy="9" rx="3.5" ry="2" fill="{PINK}" opacity="0.8"/>',
         f'<ellipse cx="30" cy="9" rx="3.5" ry="2" fill="{PINK}" opacity="0.8"/>'])
    svg("CatFront.FA9", 40, 14, "whiskers",
        [f'<path d="M2 6 L11 8 M2 11 L11 10 M38 6 L29 8 M38 11 L29 10" stroke="{INK}" stroke-width="1" stroke-linecap="round"/>'])


def gear_parts():
    for view in ("Front", "Back"):
        svg(f"Cat{view}.HA5", 30, 14, "a red beret",
            [f'<path d="M3 11 Q4 2 16 2 Q28 3 27 10 Z" fill="{ROSE}" {STROKE}/>',
             f'<path d="M4 11 L26 11" {STROKE}/>', f'<circle cx="15" cy="2" r="2" fill="{ROSE}" {STROKE}/>'])
        svg(f"Cat{view}.HA7_NoEar", 40, 24, "a purple hood with ears of its own",
            [f'<path d="M4 22 Q2 8 9 5 L8 1 L14 4 Q20 2 26 4 L32 1 L31 5 Q38 8 36 22 Z" fill="{PURPLE}" {STROKE}/>',
             f'<path d="M8 21 Q20 15 32 21" fill="none" stroke="{PAPER}" stroke-width="2" stroke-linecap="round"/>'])
        svg(f"Cat{view}.CLF4", 30, 26, "a blue coat over the body",
            [f'<path d="M4 8 Q15 1 26 8 L27 20 Q15 26 3 20 Z" fill="{NAVY}" {STROKE}/>'] +
            ([f'<circle cx="15" cy="{y}" r="1.3" fill="{SUN}"/>' for y in (10, 15, 20)] if view == "Front" else
             [f'<path d="M15 5 L15 22" stroke="{INK}" stroke-width="1"/>']))
        svg(f"Cat{view}.CLF-T4", 24, 8, "the coat's collar",
            [f'<path d="M2 3 Q12 8 22 3 L20 6 Q12 10 4 6 Z" fill="{PAPER}" {STROKE}/>'])
        svg(f"Cat{view}.CLF-S4_L", 10, 14, "the coat's left sleeve",
            [f'<ellipse cx="5" cy="7" rx="4" ry="5.5" fill="{NAVY}" {STROKE}/>'])
        svg(f"Cat{view}.HH2", 14, 14, "a leaf held up",
            [f'<path d="M3 11 Q2 3 11 2 Q12 10 3 11 Z" fill="{GREEN}" {STROKE}/>',
             f'<path d="M4 10 L10 4" stroke="{LIME}" stroke-width="1.2" stroke-linecap="round"/>'])
        svg(f"Cat{view}.HH-NE2", 6, 10, "the leaf's stem", [f'<path d="M3 1 L3 9" stroke="{GREEN}" stroke-width="2" stroke-linecap="round"/>'])
        svg(f"Cat{view}.HH3", 14, 14, "a flower held up",
            [f'<circle cx="{x}" cy="{y}" r="3" fill="{PINK}" {STROKE}/>' for x, y in ((7, 3.5), (10.5, 7), (7, 10.5), (3.5, 7))] +
            [f'<circle cx="7" cy="7" r="2.2" fill="{SUN}" stroke="{INK}" stroke-width="1"/>'])
        svg(f"Cat{view}.HH-NE3", 6, 10, "the flower's stem", [f'<path d="M3 1 L3 9" stroke="{GREEN}" stroke-width="2" stroke-linecap="round"/>'])
        svg(f"Cat{view}.HA-FA5", 8, 8, "a star pin under the beret",
            [f'<path d="M4 0.8 L5 3 L7.4 3.1 L5.5 4.6 L6.2 7 L4 5.6 L1.8 7 L2.5 4.6 L0.6 3.1 L3 3 Z" fill="{SUN}" stroke="{INK}" stroke-width="0.8" stroke-linejoin="round"/>'])
        small = [f'<path d="M16 18 Q2 16 3 4 Q10 3 16 12 Z" fill="{SKY}" fill-opacity="0.75" {STROKE}/>',
                 f'<path d="M15 15 Q8 12 6 7" fill="none" stroke="{CREAM}" stroke-width="1" stroke-linecap="round"/>']
        svg(f"Cat{view}.W3_L", 18, 20, "a left wing of clear blue", small)
        svg(f"Cat{view}.W3_R", 18, 20, "a right wing of clear blue", mirrored(18, small))
        feather = [f'<path d="M17 17 Q1 19 2 3 Q8 7 10 5 Q12 9 17 9 Z" fill="{CREAM}" {STROKE}/>',
                   f'<path d="M15 15 L7 9 M13 16 L5 13" stroke="{PAPER}" stroke-width="1.2" stroke-linecap="round"/>']
        svg(f"Cat{view}.W1050_L", 18, 20, "a left feathered wing", feather)
        svg(f"Cat{view}.W1050_R", 18, 20, "a right feathered wing", mirrored(18, feather))


BEAN = TEAL
BEAN_BELLY = "#bfe8e1"


def companion_parts():
    for view in ("Front", "Back"):
        front = view == "Front"
        round_body = [f'<ellipse cx="14" cy="13" rx="12" ry="11" fill="{BEAN}" {STROKE}/>']
        tall_body = [f'<rect x="3" y="2" width="20" height="28" rx="10" fill="{BEAN}" {STROKE}/>']
        if front:
            round_body.append(f'<ellipse cx="14" cy="17" rx="6" ry="4.5" fill="{BEAN_BELLY}"/>')
            tall_body.append(f'<ellipse cx="13" cy="21" rx="5.5" ry="6" fill="{BEAN_BELLY}"/>')
        svg(f"Bean{view}.B1", 28, 26, f"the companion's round body, from the {view.lower()}", round_body)
        svg(f"Bean{view}.B2", 26, 32, f"the companion's tall body, from the {view.lower()}", tall_body)
        sprout = [f'<path d="M8 16 L8 8" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>',
                  f'<path d="M8 16 L8 8" stroke="{GREEN}" stroke-width="1.5" stroke-linecap="round"/>',
                  f'<path d="M8 9 Q2 9 2 3 Q7 2 8 8 Z" fill="{LIME}" {STROKE}/>',
                  f'<path d="M8 9 Q14 8 14 2 Q9 2 8 8 Z" fill="{GREEN}" {STROKE}/>']
        svg(f"Bean{view}.H9-B1", 16, 18, "the sprout on the round companion's head", sprout)
        svg(f"Bean{view}.H9-B2", 16, 18, "the sprout on the tall companion's head", sprout)
        svg(f"Bean{view}.T1_1", 12, 10, "the base of the companion's curled tail",
            [f'<ellipse cx="6" cy="5" rx="5" ry="3.5" fill="{BEAN}" {STROKE}/>'])
        svg(f"Bean{view}.T1_2", 10, 10, "the curl at the end of the companion's tail",
            [f'<path d="M8 8 Q1 9 2 4 Q3 1 6 2 Q8 3 6 5" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
             f'<path d="M8 8 Q1 9 2 4 Q3 1 6 2 Q8 3 6 5" fill="none" stroke="{BEAN}" stroke-width="2" stroke-linecap="round"/>'])
        svg(f"Bean{view}.IB4", 12, 12, "a sparkle floating over the companion",
            [f'<path d="M6 0.5 L7.2 4.8 L11.5 6 L7.2 7.2 L6 11.5 L4.8 7.2 L0.5 6 L4.8 4.8 Z" fill="{SUN}" stroke="{INK}" stroke-width="1" stroke-linejoin="round"/>'])
    svg("BeanFront.E3_Blink", 14, 6, "the companion's eyes",
        [f'<circle cx="3.5" cy="3" r="2" fill="{INK}"/>', f'<circle cx="10.5" cy="3" r="2" fill="{INK}"/>',
         f'<circle cx="4.2" cy="2.3" r="0.7" fill="{CREAM}"/>', f'<circle cx="11.2" cy="2.3" r="0.7" fill="{CREAM}"/>'])
    svg("BeanFront.M3", 10, 6, "the companion's grin",
        [f'<path d="M1.5 1.5 Q5 6 8.5 1.5 Z" fill="{ROSE}" stroke="{INK}" stroke-width="1.2" stroke-linejoin="round"/>'])
    svg("BeanEgg", 26, 32, "the companion before it hatches: a spotted egg",
        [f'<path d="M13 2 Q24 4 24 19 Q24 30 13 30 Q2 30 2 19 Q2 4 13 2 Z" fill="{PAPER}" {STROKE}/>',
         f'<circle cx="9" cy="13" r="2.5" fill="{BEAN}"/>', f'<circle cx="17" cy="19" r="3" fill="{BEAN}"/>',
         f'<circle cx="10" cy="24" r="1.8" fill="{BEAN}"/>'])
    svg("BeanShadow", 28, 8, "the shadow under the companion",
        [f'<ellipse cx="14" cy="4" rx="12" ry="3" fill="{INK}" opacity="0.3"/>'])


if __name__ == "__main__":
    for view in ("Front", "Back"):
        coat_parts(view)
    face_parts()
    gear_parts()
    companion_parts()
