-- The offer after the tenth question: go on to the final question
-- ("Btn_continue") or leave with the money won ("btn_DropOut"). The native
-- window fills the option texts and the stakes with the show's amounts; the
-- waiting stage script handles the drop-out (TurnOffButtons(), closes the
-- offer by its name, then DropOut()). Everything stays below the subtitles.
SetWindowName("final_offer")

local chalk = { "fonts/chalkboard.mvec", 28, Color(242, 242, 232) }
local shadow = { "fonts/chalkboard.mvec", 28, Color(0, 0, 0, 160) }
local tile = { "ui/chalk_offer_normal.png", "ui/chalk_offer_pressed.png", "ui/chalk_offer_rollover.png" }
local centred = kHAlignCenter + kVAlignCenter

local function Option(n, x, y)
    return Text{ name = "txt_opt" .. n .. "_shadow2", x = x + 13, y = y + 7, w = 280, h = 70, label = "",
            font = shadow, flags = centred },
        Text{ name = "txt_opt" .. n .. "_shadow1", x = x + 11, y = y + 5, w = 280, h = 70, label = "",
            font = shadow, flags = centred },
        Text{ name = "txt_opt" .. n, x = x + 10, y = y + 4, w = 280, h = 70, label = "", font = chalk,
            flags = centred }
end

local continue0, continue1, continue2 = Option(0, 90, 420)
local drop0, drop1, drop2 = Option(1, 410, 420)

Window{ name = "continue", x = 0, y = 0, w = 800, h = 600,
    -- The title over the studio's main screen, whose chalkboard shows the
    -- final's subject in its middle (x 192 to 595, y 197 to 416 from the
    -- offer's camera); the stakes under the subject.
    Text{ name = "continue_title_shadow", x = 194, y = 204, w = 400, h = 44, label = "continue_title",
        font = { "fonts/chalkboard.mvec", 34, Color(0, 0, 0, 180) }, flags = centred },
    Text{ name = "continue_title", x = 192, y = 202, w = 400, h = 44, label = "continue_title",
        font = { "fonts/chalkboard.mvec", 34, Color(255, 226, 120) }, flags = centred },
    Text{ name = "txt_stakes_shadow1", x = 202, y = 342, w = 385, h = 66, label = "",
        font = { "fonts/chalkboard.mvec", 22, Color(0, 0, 0, 180) }, flags = centred },
    Text{ name = "txt_stakes", x = 200, y = 340, w = 385, h = 66, label = "",
        font = { "fonts/chalkboard.mvec", 22, Color(242, 242, 232) }, flags = centred },
    Button{ name = "Btn_continue", x = 90, y = 420, w = 300, h = 78, graphics = tile,
        sound = "sfx/ButtonPush.ogg", rolloversound = "sfx/rollover.ogg" },
    Button{ name = "btn_DropOut", x = 410, y = 420, w = 300, h = 78, graphics = tile,
        sound = "sfx/ButtonPush.ogg", rolloversound = "sfx/rollover.ogg" },
    continue0, continue1, continue2, drop0, drop1, drop2,
}()
