"""The keyboard's cursor on the board: a square frame, unlike the round selection ring."""

from svgkit import doc


def board_cursor():
    """A 44 x 44 rounded square frame in white and sky blue around one 40-point cell."""
    ring = 'x="3" y="3" width="38" height="38" rx="7" fill="none"'
    return (f'<rect {ring} stroke="#0b2a55" stroke-width="5.5" opacity="0.8"/>'
            f'<rect {ring} stroke="#39c8ff" stroke-width="3.4"/>'
            f'<rect {ring} stroke="#ffffff" stroke-width="1.2" stroke-dasharray="6 3"/>')


def pictures():
    return {"game/game_cursor.png": (44, 44, doc(44, 44, board_cursor()))}
