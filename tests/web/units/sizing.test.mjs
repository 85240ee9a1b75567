// The canvas's scale, apart from the browser: whole multiples where they fill
// enough of the limiting side (80 % with a mouse, 95 % on a touch screen),
// else the side filled.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {chooseScale} from './site/sizing.js';

test('the scale for a room in device pixels, with a mouse and by touch', () => {
  const cases = [
    // room width, height (device pixels), touch, device pixels per game pixel
    [1280, 772, false, 2],           // a desktop window: 2 fills 83 % of the height
    [1280, 1000, false, 3],          // 3 fills 96 %
    [1280, 1200, false, 3],          // 3 fills 80 % of 1200 / 320 = 3.75: just enough
    [1280, 1270, false, 1270 / 320], // 3 fills 76 %: the height is filled
    [1170, 2448, true, 1170 / 240],  // a phone upright, 3x: 4 would fill 82 % of the width
    [1920, 2400, true, 7.5],         // 7 fills 93 %: not enough by touch
    [2532, 1170, true, 1170 / 320],  // the phone on its side: the height limits
    [960, 1280, true, 4],            // an exact fit is whole
    [200, 172, false, 172 / 320],    // too small for one device pixel each
  ];
  for (const [width, height, touch, expected] of cases)
    assert.equal(chooseScale(width, height, touch), expected, `${width} x ${height}, touch ${touch}`);
});
