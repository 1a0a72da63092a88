"""The keyboard's cursor on the board: a square frame, unlike the round selection ring."""

from svgkit import doc


def board_cursor():
    """A 40 x 40 rounded square frame in white and sky blue, inside its cell with a point to
    spare (the columns' centres stand 19 points in from the screen's edges)."""
    ring = 'x="4.2" y="4.2" width="31.6" height="31.6" rx="6.5" fill="none"'
    return (f'<rect {ring} stroke="#0b2a55" stroke-width="5.5" opacity="0.8"/>'
            f'<rect {ring} stroke="#39c8ff" stroke-width="3.4"/>'
            f'<rect {ring} stroke="#ffffff" stroke-width="1.2" stroke-dasharray="6 3"/>')


def pictures():
    return {"game/game_cursor.png": (40, 40, doc(40, 40, board_cursor()))}
